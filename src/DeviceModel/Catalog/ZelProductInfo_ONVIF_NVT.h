#pragma once
// A camera of any maker reached through the ONVIF standard. Besides the IP-camera block it
// carries the six capability groups of the camera's GetCapabilities answer; the program only
// stores, copies and transmits them (and settles the media value of tag 3 after a read).
#include "DeviceModel/ZelProductInfo_IpCamera.h"

#include <array>
#include <set>
#include <vector>

namespace Tavo {

class ZelProductInfo_ONVIF_NVT : public ZelProductInfo_IpCamera {
public:
    static constexpr u32 kVendor = 5;
    static constexpr u32 kModel = 1030001;
    static constexpr u32 kOem = 1000;

    // Flags only, BOOL items under tags 1 to N; the stream form is the N bytes in tag order.
    template <std::size_t N> class OnvifFlagRecord : public ZelObject {
    public:
        // _flags[tag - 1]
        std::array<bool, N> _flags {};

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    class OnvifAnalyticsCaps : public ZelObject {
    public:
        OnvifAnalyticsCaps();
        ~OnvifAnalyticsCaps() override;

        ZelString _address; // 1
        bool _ruleSupport = false; // 2
        bool _analyticsModuleSupport = false; // 3

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    class OnvifDeviceCaps : public ZelObject {
    public:
        // IP filter, zero configuration, IP version 6, dynamic DNS, and a further flag.
        class OnvifNetworkCaps : public OnvifFlagRecord<5> {
        public:
            OnvifNetworkCaps();
            ~OnvifNetworkCaps() override;
        };

        class OnvifSystemCaps : public ZelObject {
        public:
            class OnvifVersion : public ZelObject {
            public:
                explicit OnvifVersion(i32 major = 0, i32 minor = 0);
                ~OnvifVersion() override;

                i32 _major = 0; // 1
                i32 _minor = 0; // 2

                // Major, then minor, both signed.
                bool operator<(const OnvifVersion& other) const;
                bool operator==(const OnvifVersion& other) const;

                void writeTo(ZelArchive& archive) const override;
                void readFrom(ZelArchive& archive) override;
                void writeTo(ZelStream& stream) const override;
                void readFrom(ZelStream& stream) override;
            };

            OnvifSystemCaps();
            ~OnvifSystemCaps() override;

            // Discovery resolve, discovery bye, remote discovery, system backup, system
            // logging, firmware upgrade: _flags[tag - 1].
            std::array<bool, 6> _flags {};
            std::set<OnvifVersion> _versions; // 7

            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;
            void writeTo(ZelStream& stream) const override;
            void readFrom(ZelStream& stream) override;
        };

        class OnvifIoCaps : public ZelObject {
        public:
            OnvifIoCaps();
            ~OnvifIoCaps() override;

            i32 _inputConnectors = 0; // 1
            i32 _relayOutputs = 0; // 2

            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;
            void writeTo(ZelStream& stream) const override;
            void readFrom(ZelStream& stream) override;
        };

        class OnvifSecurityCaps : public OnvifFlagRecord<7> {
        public:
            OnvifSecurityCaps();
            ~OnvifSecurityCaps() override;
        };

        OnvifDeviceCaps();
        ~OnvifDeviceCaps() override;

        // Memory order; both forms go in tag order 1 to 8.
        ZelString _address; // 1
        u8 _tag6 = 0;
        u8 _tag7 = 0;
        u8 _tag8 = 0;
        OnvifNetworkCaps _network; // 2
        OnvifSystemCaps _system; // 3
        OnvifIoCaps _io; // 4
        OnvifSecurityCaps _security; // 5

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    class OnvifEventCaps : public ZelObject {
    public:
        OnvifEventCaps();
        ~OnvifEventCaps() override;

        // Memory order; both forms put the list (tag 5) before tag 6.
        ZelString _address; // 1
        bool _subscriptionPolicySupport = false; // 2
        bool _pullPointSupport = false; // 3
        bool _pausableSubscriptionManagerSupport = false; // 4
        bool _tag6 = false;
        std::vector<ZelString> _tag5; // in order, duplicates allowed

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    // Imaging and PTZ carry only their service address.
    class OnvifAddressCaps : public ZelObject {
    public:
        ZelString _address; // 1

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    class OnvifImagingCaps : public OnvifAddressCaps {
    public:
        OnvifImagingCaps();
        ~OnvifImagingCaps() override;
    };

    class OnvifMediaCaps : public ZelObject {
    public:
        // RTP multicast, RTP over TCP, RTP over RTSP over TCP.
        class OnvifRealTimeStreamingCaps : public OnvifFlagRecord<3> {
        public:
            OnvifRealTimeStreamingCaps();
            ~OnvifRealTimeStreamingCaps() override;
        };

        OnvifMediaCaps();
        ~OnvifMediaCaps() override;

        ZelString _address; // 1
        OnvifRealTimeStreamingCaps _streaming; // 2
        u8 _tag3 = 3;

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    class OnvifPtzCaps : public OnvifAddressCaps {
    public:
        OnvifPtzCaps();
        ~OnvifPtzCaps() override;
    };

    explicit ZelProductInfo_ONVIF_NVT(const ZelString& name);
    ZelProductInfo_ONVIF_NVT(const ZelProductInfo_ONVIF_NVT& other);
    ~ZelProductInfo_ONVIF_NVT() override;

    ZelProductInfo_ONVIF_NVT* copy() const override;

    OnvifAnalyticsCaps _analytics; // 100
    OnvifDeviceCaps _device; // 101
    OnvifEventCaps _event; // 102
    OnvifImagingCaps _imaging; // 103
    OnvifMediaCaps _media; // 104
    OnvifPtzCaps _ptz; // 105

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;

private:
    void applyLoadCorrections();
};

} // namespace Tavo
