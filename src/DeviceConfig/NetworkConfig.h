/*
 * Declares NetworkConfig as a set of twenty nested sub-structures. Each is a ZelObject with
 * defaulted copy operations and a writeTo/readFrom override that the matching source routes
 * through one item table. Types used only as elements (NetworkInterface, IpAddressGroup, Host,
 * Server, SnsItem, TextingItem) are nested in the class that stores them. Each class re-exposes
 * the remaining ZelObject readFrom and writeTo overloads with using-declarations, because
 * declaring the overrides would otherwise hide them. Defaults live in member initializers; only
 * CallbackServer, Mail and MasterSlave start with non-zero values, and the top-level constructor
 * gives BaseConfig its version.
 */
#pragma once
// Network setup (category 5, version 17): interfaces and their addresses, name-service
// registration, remote access, streaming, filtering, mail, FTP, upgrade, master/slave, SNS,
// image transfer and texting. Written and read per bound sub-category (ids 1 to 20). Member
// names follow the item ids where the meaning is not known; the values are carried, not
// interpreted.
//
// The texts of Tarnis, Ddns, IEEE8021x, Mail, Ftp::Server and Sns::SnsItem may hold account
// names and passwords: these classes have no text form, and nothing here logs them.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelString.h"

#include <map>
#include <vector>

namespace Tavo {

// Inherits the archive methods from ZelObject and the version from BaseConfig, whose constructor
// receives 17 below.
class NetworkConfig : public ZelObject, public BaseConfig {
public:
    // A compile-time constant, so it can be read without constructing a NetworkConfig.
    static constexpr u8 kCategoryId = 5;

    // Nine numeric items at ids 1 to 9: eight u32 values and one float.
    class Common : public ZelObject {
    public:
        Common() = default;
        Common(const Common&) = default;
        Common& operator=(const Common&) = default;
        ~Common() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Both go through kCommonItems; a field added here reaches the archive only once it is
        // also listed in that table.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        // The only float in the configuration. It is declared second but bound as item 8; the
        // table, not this order, decides its place among the items.
        float value8 = 0;
        u32 value2 = 0;
        u32 value3 = 0;
        u32 value4 = 0;
        u32 value5 = 0;
        u32 value6 = 0;
        u32 value7 = 0;
        u32 value9 = 0;
    };

    // Sub-category 2: every network interface, plus a u32-to-u32 map stored as two items.
    class Lan : public ZelObject {
    public:
        // One network interface.
        class NetworkInterface : public ZelObject {
        public:
            NetworkInterface() = default;
            NetworkInterface(const NetworkInterface&) = default;
            NetworkInterface& operator=(const NetworkInterface&) = default;
            ~NetworkInterface() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            // Both use kInterfaceItems, ids 1 to 14, matching the digits in the member names.
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            u32 value1 = 0;
            ZelString text2;
            ZelString text3;
            ZelString text4;
            ZelString text5;
            ZelString text6;
            // One item, 7, holding the whole list of texts.
            std::vector<ZelString> list7;
            bool flag8 = false;
            bool flag9 = false;
            ZelString text10;
            bool flag11 = false;
            ZelString text12;
            // This is a u16 and the next is a u8, so larger numbers wrap on assignment: 70000 put
            // into value13 becomes 4464.
            u16 value13 = 0;
            u8 value14 = 0;
        };

        Lan() = default;
        Lan(const Lan&) = default;
        Lan& operator=(const Lan&) = default;
        ~Lan() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<NetworkInterface> interfaces; // item 1
        // Keys item 2, values item 3, both in ascending key order.
        std::map<u32, u32> table;
    };

    // No items: its container is empty.
    class Modem : public ZelObject {
    public:
        Modem() = default;
        Modem(const Modem&) = default;
        Modem& operator=(const Modem&) = default;
        ~Modem() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Both are empty, so a Modem neither writes nor reads anything.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
    };

    // Registration with the device name service.
    class Tarnis : public ZelObject {
    public:
        // Flags at ids 1 and 2, u32 values at 3 and 4, texts at 5 and 6.
        Tarnis() = default;
        Tarnis(const Tarnis&) = default;
        Tarnis& operator=(const Tarnis&) = default;
        ~Tarnis() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        bool flag2 = false;
        u32 value3 = 0;
        u32 value4 = 0;
        ZelString text5;
        ZelString text6;
    };

    class Carvolt : public ZelObject {
    public:
        Carvolt() = default;
        Carvolt(const Carvolt&) = default;
        Carvolt& operator=(const Carvolt&) = default;
        ~Carvolt() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // flag3 is declared before value2, but kCarvoltItems still lists them as 1, 2, 3.
        bool flag1 = false;
        bool flag3 = false;
        u32 value2 = 0;
    };

    class CallbackServer : public ZelObject {
    public:
        CallbackServer() = default;
        CallbackServer(const CallbackServer&) = default;
        CallbackServer& operator=(const CallbackServer&) = default;
        ~CallbackServer() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Their table lists ids 1, 2, 4, 3, 5, so list4 comes before value3 for both writing and
        // reading.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        // Texts at item 2 and u16 numbers at item 4 are separate items; nothing here keeps the two
        // lists the same length.
        std::vector<ZelString> list2;
        std::vector<u16> list4;
        u32 value3 = 0;
        // Starts at 30, not 0, so a default-built object carries 30 as item 5 until it is read or
        // set.
        u16 value5 = 30;
    };

    class Ddns : public ZelObject {
    public:
        Ddns() = default;
        Ddns(const Ddns&) = default;
        Ddns& operator=(const Ddns&) = default;
        ~Ddns() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Flags at ids 1 and 5 surround three texts at 2 to 4.
        bool flag1 = false;
        ZelString text2;
        ZelString text3;
        ZelString text4;
        bool flag5 = false;
    };

    class Dashboard : public ZelObject {
    public:
        Dashboard() = default;
        Dashboard(const Dashboard&) = default;
        Dashboard& operator=(const Dashboard&) = default;
        ~Dashboard() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // A u32 at id 1, texts at 2 and 3, and a flag at 4.
        u32 value1 = 0;
        ZelString text2;
        ZelString text3;
        bool flag4 = false;
    };

    class Rtsp : public ZelObject {
    public:
        Rtsp() = default;
        Rtsp(const Rtsp&) = default;
        Rtsp& operator=(const Rtsp&) = default;
        ~Rtsp() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Flags at ids 1, 5 and 6; u32 values at 2 to 4.
        bool flag1 = false;
        u32 value2 = 0;
        u32 value3 = 0;
        u32 value4 = 0;
        bool flag5 = false;
        bool flag6 = false;
    };

    // Sub-category 10: a flag, three u8 values and two address groups.
    class IpFiltering : public ZelObject {
    public:
        class IpAddressGroup : public ZelObject {
        public:
            // Calls reset() so the three lists start empty; the defaulted copy constructor instead
            // copies them as they are.
            IpAddressGroup() { reset(); }
            IpAddressGroup(const IpAddressGroup&) = default;
            IpAddressGroup& operator=(const IpAddressGroup&) = default;
            ~IpAddressGroup() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // Empties the three lists.
            void reset();

            // Item 1. Each entry is a u8, so a value above 255 cannot be stored; for example, 256
            // becomes 0.
            std::vector<u8> list1;
            // Items 2 and 3 hold texts, one entry per text.
            std::vector<ZelString> list2;
            std::vector<ZelString> list3;
        };

        IpFiltering() = default;
        IpFiltering(const IpFiltering&) = default;
        IpFiltering& operator=(const IpFiltering&) = default;
        ~IpFiltering() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        // Three u8 items at ids 2 to 4.
        u8 value2 = 0;
        u8 value3 = 0;
        u8 value4 = 0;
        // group5 and group6 share one type and one table but are separate items, 5 and 6.
        IpAddressGroup group5;
        IpAddressGroup group6;
    };

    class Onvif : public ZelObject {
    public:
        Onvif() = default;
        Onvif(const Onvif&) = default;
        Onvif& operator=(const Onvif&) = default;
        ~Onvif() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // A u16 at item 1 and u8 values at items 2 and 3; 300 assigned to value2 is kept as 44.
        u16 value1 = 0;
        u8 value2 = 0;
        u8 value3 = 0;
    };

    class IEEE8021x : public ZelObject {
    public:
        IEEE8021x() = default;
        IEEE8021x(const IEEE8021x&) = default;
        IEEE8021x& operator=(const IEEE8021x&) = default;
        ~IEEE8021x() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // A flag, two u8 values and three texts at ids 1 to 6.
        bool flag1 = false;
        u8 value2 = 0;
        u8 value3 = 0;
        ZelString text4;
        ZelString text5;
        ZelString text6;
    };

    class Mail : public ZelObject {
    public:
        Mail() = default;
        Mail(const Mail&) = default;
        Mail& operator=(const Mail&) = default;
        ~Mail() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Three flags at ids 1 to 3 precede value4 at id 4.
        bool flag1 = false;
        bool flag2 = false;
        bool flag3 = false;
        u32 value4 = 25; // the standard SMTP port
        ZelString text5;
        ZelString text6;
        // Item 7, a list of texts.
        std::vector<ZelString> list7;
        ZelString text8;
        ZelString text9;
    };

    // Sub-category 13: a flag and the list of hosts.
    class UpgradeServer : public ZelObject {
    public:
        class Host : public ZelObject {
        public:
            Host() = default;
            Host(const Host&) = default;
            Host& operator=(const Host&) = default;
            ~Host() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // Declared as text1, flag3, value2, but bound as items 1, 2, 3 in that id order.
            ZelString text1;
            bool flag3 = false;
            u32 value2 = 0;
        };

        UpgradeServer() = default;
        UpgradeServer(const UpgradeServer&) = default;
        UpgradeServer& operator=(const UpgradeServer&) = default;
        ~UpgradeServer() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Item 1; the hosts vector below is item 2.
        bool flag1 = false;
        std::vector<Host> hosts; // item 2
    };

    // Sub-category 15: numbers, a text and a list of servers.
    class Ftp : public ZelObject {
    public:
        class Server : public ZelObject {
        public:
            Server() = default;
            Server(const Server&) = default;
            Server& operator=(const Server&) = default;
            ~Server() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // Four texts at ids 1 to 4 and a u32 at 5, for each entry of Ftp::servers.
            ZelString text1;
            ZelString text2;
            ZelString text3;
            ZelString text4;
            u32 value5 = 0;
        };

        Ftp() = default;
        Ftp(const Ftp&) = default;
        Ftp& operator=(const Ftp&) = default;
        ~Ftp() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        // Seven u32 values at ids 2 to 8, between flag1 at 1 and text9 at 9.
        u32 value2 = 0;
        u32 value3 = 0;
        u32 value4 = 0;
        u32 value5 = 0;
        u32 value6 = 0;
        u32 value7 = 0;
        u32 value8 = 0;
        ZelString text9;
        std::vector<Server> servers; // item 10
    };

    class MasterSlave : public ZelObject {
    public:
        MasterSlave() = default;
        MasterSlave(const MasterSlave&) = default;
        MasterSlave& operator=(const MasterSlave&) = default;
        ~MasterSlave() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Unlike every other flag here, starts true.
        bool flag1 = true;
        // Built from a UTF-16 literal (the u prefix), so every new MasterSlave starts with this
        // text until it is read or set.
        ZelString text2 {u"127.0.0.1"};
        u16 value3 = 0;
        bool flag4 = false;
        ZelString text5;
        u16 value6 = 0;
    };

    // Sub-category 17: only a vector of entries.
    class Sns : public ZelObject {
    public:
        class SnsItem : public ZelObject {
        public:
            SnsItem() = default;
            SnsItem(const SnsItem&) = default;
            SnsItem& operator=(const SnsItem&) = default;
            ~SnsItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // A flag, a u32 and three texts at ids 1 to 5, one set per entry of items.
            bool flag1 = false;
            u32 value2 = 0;
            ZelString text3;
            ZelString text4;
            ZelString text5;
        };

        Sns() = default;
        Sns(const Sns&) = default;
        Sns& operator=(const Sns&) = default;
        ~Sns() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<SnsItem> items; // item 1
    };

    class DirectIp : public ZelObject {
    public:
        DirectIp() = default;
        DirectIp(const DirectIp&) = default;
        DirectIp& operator=(const DirectIp&) = default;
        ~DirectIp() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // The only item of sub-category 18.
        u8 value1 = 0;
    };

    class ImageTransfer : public ZelObject {
    public:
        ImageTransfer() = default;
        ImageTransfer(const ImageTransfer&) = default;
        ImageTransfer& operator=(const ImageTransfer&) = default;
        ~ImageTransfer() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // A flag at id 1 and a u32 at id 2.
        bool flag1 = false;
        u32 value2 = 0;
    };

    class Texting : public ZelObject {
    public:
        class TextingItem : public ZelObject {
        public:
            TextingItem() = default;
            TextingItem(const TextingItem&) = default;
            TextingItem& operator=(const TextingItem&) = default;
            ~TextingItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // A flag at id 1 and a text at id 2, per entry of items.
            bool flag1 = false;
            ZelString text2;
        };

        Texting() = default;
        Texting(const Texting&) = default;
        Texting& operator=(const Texting&) = default;
        ~Texting() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // Item 2, yet listed before items (item 1) in the table, so it comes first for both
        // writing and reading.
        bool flag2 = false;
        std::vector<TextingItem> items; // item 1
    };

    // Hands the version 17 to BaseConfig; the defaulted copy operations carry the BaseConfig part
    // along with every member.
    NetworkConfig()
        : BaseConfig(17)
    {
    }
    NetworkConfig(const NetworkConfig&) = default;
    NetworkConfig& operator=(const NetworkConfig&) = default;
    ~NetworkConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Both go through kSubcategories, one id per member below.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    Common common; // sub-category 1
    Lan lan; // sub-category 2
    Modem modem; // sub-category 3
    Tarnis tarnis; // sub-category 4
    Carvolt carvolt; // sub-category 5
    CallbackServer callbackServer; // sub-category 6
    Ddns ddns; // sub-category 7
    Dashboard dashboard; // sub-category 8
    Rtsp rtsp; // sub-category 9
    IpFiltering ipFiltering; // sub-category 10
    Onvif onvif; // sub-category 11
    IEEE8021x ieee8021x; // sub-category 12
    // Declared before upgradeServer, but bound as sub-category 14, one after it; kSubcategories,
    // not this order, fixes the ids.
    Mail mail; // sub-category 14
    UpgradeServer upgradeServer; // sub-category 13
    Ftp ftp; // sub-category 15
    MasterSlave masterSlave; // sub-category 16
    Sns sns; // sub-category 17
    DirectIp directIp; // sub-category 18
    ImageTransfer imageTransfer; // sub-category 19
    Texting texting; // sub-category 20
};

} // namespace Tavo
