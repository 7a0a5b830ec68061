#pragma once
// The result of a camera set-up on an older device: one entry per camera.
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo::LegacySetup {

class IPCameraSetupResult : public ZelObject {
public:
    class Result : public ZelObject {
    public:
        Result();
        Result(const Result&) = default;
        Result& operator=(const Result&) = default;
        ~Result() override;

        // 1 and 2 (UINT8), 3 to 5 the texts (objects), 6 (UINT32); each read when present.
        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 _tag1 = 0;
        u8 _tag2 = 0;
        ZelString _text3;
        ZelString _text4;
        ZelString _text5;
        u32 _tag6 = 0;
    };

    IPCameraSetupResult();
    IPCameraSetupResult(const IPCameraSetupResult&) = default;
    IPCameraSetupResult& operator=(const IPCameraSetupResult&) = default;
    ~IPCameraSetupResult() override;

    // Item 1 the results as an object array, only when there are any. A stored array replaces
    // the list (a count of 0 empties it); an absent one keeps it.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<Result> _results;
};

} // namespace Tavo::LegacySetup
