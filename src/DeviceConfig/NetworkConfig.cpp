/*
 * Binds the fields of each NetworkConfig sub-structure to numbered items and routes every writeTo
 * and readFrom through cfg::writeAll or cfg::readAll with that class's table. The tables are
 * constexpr and sit in the anonymous namespace, one per class. Nested element types have their own
 * tables, and the parent's table names the vector or member that holds them. NetworkConfig itself
 * goes through kSubcategories, which binds its twenty members to ids 1 to 20. Each pair of methods
 * shares one table, so what is written and what is read cannot drift apart; only Modem does
 * nothing in both.
 */
#include "DeviceConfig/NetworkConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using N = NetworkConfig;
using Common = N::Common;
using Lan = N::Lan;
using NI = Lan::NetworkInterface;
using Tarnis = N::Tarnis;
using Carvolt = N::Carvolt;
using CallbackServer = N::CallbackServer;
using Ddns = N::Ddns;
using Dashboard = N::Dashboard;
using Rtsp = N::Rtsp;
using IpFiltering = N::IpFiltering;
using Group = IpFiltering::IpAddressGroup;
using Onvif = N::Onvif;
using IEEE8021x = N::IEEE8021x;
using UpgradeServer = N::UpgradeServer;
using Host = UpgradeServer::Host;
using Mail = N::Mail;
using Ftp = N::Ftp;
using Server = Ftp::Server;
using MasterSlave = N::MasterSlave;
using Sns = N::Sns;
using SnsItem = Sns::SnsItem;
using DirectIp = N::DirectIp;
using ImageTransfer = N::ImageTransfer;
using Texting = N::Texting;
using TextingItem = Texting::TextingItem;

// Items in write order. The number map of Lan (keys item 2, values item 3) pairs no more values
// than there are keys.
constexpr auto kCommonItems
    = cfg::items(cfg::item<1>(&Common::value1), cfg::item<2>(&Common::value2), cfg::item<3>(&Common::value3),
        cfg::item<4>(&Common::value4), cfg::item<5>(&Common::value5), cfg::item<6>(&Common::value6),
        cfg::item<7>(&Common::value7), cfg::item<8>(&Common::value8), cfg::item<9>(&Common::value9));
// The number in each member name is its item id, here 1 to 14. Only the id is given as a template
// argument, so each item's type comes from the member pointer; that makes list7 one item holding a
// whole vector of texts.
constexpr auto kInterfaceItems = cfg::items(cfg::item<1>(&NI::value1), cfg::item<2>(&NI::text2),
    cfg::item<3>(&NI::text3), cfg::item<4>(&NI::text4), cfg::item<5>(&NI::text5), cfg::item<6>(&NI::text6),
    cfg::item<7>(&NI::list7), cfg::item<8>(&NI::flag8), cfg::item<9>(&NI::flag9), cfg::item<10>(&NI::text10),
    cfg::item<11>(&NI::flag11), cfg::item<12>(&NI::text12), cfg::item<13>(&NI::value13),
    cfg::item<14>(&NI::value14));
// The map spends two ids, 2 and 3, on one member, so the next free id for Lan is 4.
constexpr auto kLanItems
    = cfg::items(cfg::item<1>(&Lan::interfaces), cfg::map<2, 3, cfg::MapRule::ValueDriven>(&Lan::table));
// Flags at ids 1 and 2, u32 values at 3 and 4, texts at 5 and 6.
constexpr auto kTarnisItems
    = cfg::items(cfg::item<1>(&Tarnis::flag1), cfg::item<2>(&Tarnis::flag2), cfg::item<3>(&Tarnis::value3),
        cfg::item<4>(&Tarnis::value4), cfg::item<5>(&Tarnis::text5), cfg::item<6>(&Tarnis::text6));
// Listed 1, 2, 3 although Carvolt declares flag3 before value2; declaration order plays no part in
// the item order.
constexpr auto kCarvoltItems = cfg::items(
    cfg::item<1>(&Carvolt::flag1), cfg::item<2>(&Carvolt::value2), cfg::item<3>(&Carvolt::flag3));
// list4 (item 4) is placed before value3 (item 3). Together with kTextingItems, this is one of two
// tables whose order is not ascending. Swapping them changes the sequence that both writeAll and
// readAll receive.
constexpr auto kCallbackServerItems = cfg::items(cfg::item<1>(&CallbackServer::flag1),
    cfg::item<2>(&CallbackServer::list2), cfg::item<4>(&CallbackServer::list4),
    cfg::item<3>(&CallbackServer::value3), cfg::item<5>(&CallbackServer::value5));
// Texts at ids 2 to 4 sit between flags at 1 and 5.
constexpr auto kDdnsItems = cfg::items(cfg::item<1>(&Ddns::flag1), cfg::item<2>(&Ddns::text2),
    cfg::item<3>(&Ddns::text3), cfg::item<4>(&Ddns::text4), cfg::item<5>(&Ddns::flag5));
constexpr auto kDashboardItems = cfg::items(cfg::item<1>(&Dashboard::value1), cfg::item<2>(&Dashboard::text2),
    cfg::item<3>(&Dashboard::text3), cfg::item<4>(&Dashboard::flag4));
// Flags at ids 1, 5 and 6; u32 values at 2 to 4.
constexpr auto kRtspItems
    = cfg::items(cfg::item<1>(&Rtsp::flag1), cfg::item<2>(&Rtsp::value2), cfg::item<3>(&Rtsp::value3),
        cfg::item<4>(&Rtsp::value4), cfg::item<5>(&Rtsp::flag5), cfg::item<6>(&Rtsp::flag6));
// Serves both group5 and group6 of IpFiltering; list1 holds u8 entries, and list2 and list3 hold
// texts.
constexpr auto kGroupItems
    = cfg::items(cfg::item<1>(&Group::list1), cfg::item<2>(&Group::list2), cfg::item<3>(&Group::list3));
// Items 5 and 6 are whole IpAddressGroup members, whose own fields kGroupItems binds.
constexpr auto kIpFilteringItems
    = cfg::items(cfg::item<1>(&IpFiltering::flag1), cfg::item<2>(&IpFiltering::value2),
        cfg::item<3>(&IpFiltering::value3), cfg::item<4>(&IpFiltering::value4),
        cfg::item<5>(&IpFiltering::group5), cfg::item<6>(&IpFiltering::group6));
constexpr auto kOnvifItems
    = cfg::items(cfg::item<1>(&Onvif::value1), cfg::item<2>(&Onvif::value2), cfg::item<3>(&Onvif::value3));
// A flag, two u8 values and three texts at ids 1 to 6.
constexpr auto kIeee8021xItems = cfg::items(cfg::item<1>(&IEEE8021x::flag1), cfg::item<2>(&IEEE8021x::value2),
    cfg::item<3>(&IEEE8021x::value3), cfg::item<4>(&IEEE8021x::text4), cfg::item<5>(&IEEE8021x::text5),
    cfg::item<6>(&IEEE8021x::text6));
// Kept in id order, although Host declares flag3 before value2.
constexpr auto kHostItems
    = cfg::items(cfg::item<1>(&Host::text1), cfg::item<2>(&Host::value2), cfg::item<3>(&Host::flag3));
// Item 2 is the whole hosts vector; each element's fields come from kHostItems.
constexpr auto kUpgradeServerItems
    = cfg::items(cfg::item<1>(&UpgradeServer::flag1), cfg::item<2>(&UpgradeServer::hosts));
// Nine items; value4 starts at 25 in the class, so that is what item 4 holds before any read.
constexpr auto kMailItems
    = cfg::items(cfg::item<1>(&Mail::flag1), cfg::item<2>(&Mail::flag2), cfg::item<3>(&Mail::flag3),
        cfg::item<4>(&Mail::value4), cfg::item<5>(&Mail::text5), cfg::item<6>(&Mail::text6),
        cfg::item<7>(&Mail::list7), cfg::item<8>(&Mail::text8), cfg::item<9>(&Mail::text9));
constexpr auto kServerItems = cfg::items(cfg::item<1>(&Server::text1), cfg::item<2>(&Server::text2),
    cfg::item<3>(&Server::text3), cfg::item<4>(&Server::text4), cfg::item<5>(&Server::value5));
// Seven u32 values at ids 2 to 8, a text at 9, and at 10 the servers vector, whose elements
// kServerItems binds.
constexpr auto kFtpItems = cfg::items(cfg::item<1>(&Ftp::flag1), cfg::item<2>(&Ftp::value2),
    cfg::item<3>(&Ftp::value3), cfg::item<4>(&Ftp::value4), cfg::item<5>(&Ftp::value5),
    cfg::item<6>(&Ftp::value6), cfg::item<7>(&Ftp::value7), cfg::item<8>(&Ftp::value8),
    cfg::item<9>(&Ftp::text9), cfg::item<10>(&Ftp::servers));
// MasterSlave starts with flag1 true and a loopback text in text2; the table carries whatever the
// object holds.
constexpr auto kMasterSlaveItems = cfg::items(cfg::item<1>(&MasterSlave::flag1),
    cfg::item<2>(&MasterSlave::text2), cfg::item<3>(&MasterSlave::value3), cfg::item<4>(&MasterSlave::flag4),
    cfg::item<5>(&MasterSlave::text5), cfg::item<6>(&MasterSlave::value6));
// Five items per SNS entry: a flag, a u32 and three texts.
constexpr auto kSnsItemItems = cfg::items(cfg::item<1>(&SnsItem::flag1), cfg::item<2>(&SnsItem::value2),
    cfg::item<3>(&SnsItem::text3), cfg::item<4>(&SnsItem::text4), cfg::item<5>(&SnsItem::text5));
// Sns has a single item, the vector of SnsItem entries.
constexpr auto kSnsItems = cfg::items(cfg::item<1>(&Sns::items));
constexpr auto kDirectIpItems = cfg::items(cfg::item<1>(&DirectIp::value1));
constexpr auto kImageTransferItems
    = cfg::items(cfg::item<1>(&ImageTransfer::flag1), cfg::item<2>(&ImageTransfer::value2));
constexpr auto kTextingItemItems
    = cfg::items(cfg::item<1>(&TextingItem::flag1), cfg::item<2>(&TextingItem::text2));
// flag2 (item 2) is listed before the items vector (item 1), making this the second table whose
// order differs from id order.
constexpr auto kTextingItems = cfg::items(cfg::item<2>(&Texting::flag2), cfg::item<1>(&Texting::items));
// Ids 1 to 20 run in ascending order. upgradeServer is 13 and mail 14, although the class declares
// mail first. modem keeps 3 even though it carries no items.
constexpr auto kSubcategories = cfg::subcategories(cfg::item<1>(&N::common), cfg::item<2>(&N::lan),
    cfg::item<3>(&N::modem), cfg::item<4>(&N::tarnis), cfg::item<5>(&N::carvolt),
    cfg::item<6>(&N::callbackServer), cfg::item<7>(&N::ddns), cfg::item<8>(&N::dashboard),
    cfg::item<9>(&N::rtsp), cfg::item<10>(&N::ipFiltering), cfg::item<11>(&N::onvif),
    cfg::item<12>(&N::ieee8021x), cfg::item<13>(&N::upgradeServer), cfg::item<14>(&N::mail),
    cfg::item<15>(&N::ftp), cfg::item<16>(&N::masterSlave), cfg::item<17>(&N::sns),
    cfg::item<18>(&N::directIp), cfg::item<19>(&N::imageTransfer), cfg::item<20>(&N::texting));

} // namespace

// Clears every list; the default constructor calls this, so a new group has no entries in any of
// the three.
void N::IpFiltering::IpAddressGroup::reset()
{
    list1.clear();
    list2.clear();
    list3.clear();
}

// Modem's destructor, writeTo and readFrom are all empty, so writing adds nothing for it and
// reading leaves it as it was.
N::Modem::~Modem() = default;
void N::Modem::writeTo(ZelArchive&) const { }
void N::Modem::readFrom(ZelArchive&) { }

N::Common::~Common() = default;
// Common sets the pattern for every class below: writeTo and readFrom hand the same table to
// writeAll and readAll, so a field added to the table is both written and read.
void N::Common::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kCommonItems);
}
void N::Common::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kCommonItems);
}

N::Lan::NetworkInterface::~NetworkInterface() = default;
// Writes one interface's fourteen items; Lan reaches it through item 1, its interfaces vector.
void N::Lan::NetworkInterface::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kInterfaceItems);
}
void N::Lan::NetworkInterface::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kInterfaceItems);
}

N::Lan::~Lan() = default;
// Hands kLanItems, with the interfaces vector and the two-id map, to writeAll.
void N::Lan::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kLanItems);
}
// Reads the same three ids back into interfaces and table.
void N::Lan::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kLanItems);
}

N::Tarnis::~Tarnis() = default;
void N::Tarnis::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTarnisItems);
}
void N::Tarnis::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTarnisItems);
}

N::Carvolt::~Carvolt() = default;
void N::Carvolt::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kCarvoltItems);
}
void N::Carvolt::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kCarvoltItems);
}

N::CallbackServer::~CallbackServer() = default;
void N::CallbackServer::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kCallbackServerItems);
}
void N::CallbackServer::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kCallbackServerItems);
}

N::Ddns::~Ddns() = default;
void N::Ddns::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kDdnsItems);
}
void N::Ddns::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kDdnsItems);
}

N::Dashboard::~Dashboard() = default;
void N::Dashboard::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kDashboardItems);
}
void N::Dashboard::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kDashboardItems);
}

N::Rtsp::~Rtsp() = default;
void N::Rtsp::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kRtspItems);
}
void N::Rtsp::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kRtspItems);
}

N::IpFiltering::IpAddressGroup::~IpAddressGroup() = default;
// The same method serves both group5 and group6 of the parent.
void N::IpFiltering::IpAddressGroup::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGroupItems);
}
void N::IpFiltering::IpAddressGroup::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGroupItems);
}

N::IpFiltering::~IpFiltering() = default;
void N::IpFiltering::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kIpFilteringItems);
}
void N::IpFiltering::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kIpFilteringItems);
}

N::Onvif::~Onvif() = default;
void N::Onvif::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kOnvifItems);
}
void N::Onvif::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kOnvifItems);
}

N::IEEE8021x::~IEEE8021x() = default;
void N::IEEE8021x::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kIeee8021xItems);
}
void N::IEEE8021x::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kIeee8021xItems);
}

N::UpgradeServer::Host::~Host() = default;
void N::UpgradeServer::Host::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kHostItems);
}
void N::UpgradeServer::Host::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kHostItems);
}

N::UpgradeServer::~UpgradeServer() = default;
void N::UpgradeServer::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kUpgradeServerItems);
}
void N::UpgradeServer::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kUpgradeServerItems);
}

N::Mail::~Mail() = default;
void N::Mail::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMailItems);
}
void N::Mail::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMailItems);
}

N::Ftp::Server::~Server() = default;
void N::Ftp::Server::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kServerItems);
}
void N::Ftp::Server::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kServerItems);
}

N::Ftp::~Ftp() = default;
void N::Ftp::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kFtpItems);
}
void N::Ftp::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kFtpItems);
}

N::MasterSlave::~MasterSlave() = default;
void N::MasterSlave::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMasterSlaveItems);
}
void N::MasterSlave::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMasterSlaveItems);
}

N::Sns::SnsItem::~SnsItem() = default;
void N::Sns::SnsItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSnsItemItems);
}
void N::Sns::SnsItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSnsItemItems);
}

N::Sns::~Sns() = default;
void N::Sns::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSnsItems);
}
void N::Sns::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSnsItems);
}

N::DirectIp::~DirectIp() = default;
void N::DirectIp::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kDirectIpItems);
}
void N::DirectIp::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kDirectIpItems);
}

N::ImageTransfer::~ImageTransfer() = default;
void N::ImageTransfer::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kImageTransferItems);
}
void N::ImageTransfer::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kImageTransferItems);
}

N::Texting::TextingItem::~TextingItem() = default;
void N::Texting::TextingItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextingItemItems);
}
void N::Texting::TextingItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextingItemItems);
}

N::Texting::~Texting() = default;
void N::Texting::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextingItems);
}
void N::Texting::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextingItems);
}

NetworkConfig::~NetworkConfig() = default;
// Walks kSubcategories; the twenty members it names carry their fields through the per-class
// tables above.
void NetworkConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}
// Reads through the same subcategory list, so ids 1 to 20 map back to the same members they were
// written from.
void NetworkConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
