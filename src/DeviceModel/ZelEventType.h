#pragma once
// Event-type codes: one code space shared by events, the event and search sets of the capability
// records and the per-channel lists of the remote status. Pairs are on, then off.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::ZelEventType {

inline constexpr i32 AlarmInOn = 1;
inline constexpr i32 AlarmInOff = 2;
inline constexpr i32 AlarmInFaultOn = 3;
inline constexpr i32 AlarmInFaultOff = 4;
inline constexpr i32 MotionOn = 100;
inline constexpr i32 MotionOff = 101;
inline constexpr i32 ObjectTrackerOn = 102;
inline constexpr i32 ObjectTrackerOff = 103;
inline constexpr i32 Event104 = 104;
inline constexpr i32 Event105 = 105;
inline constexpr i32 Event120 = 120;
inline constexpr i32 Event121 = 121;
inline constexpr i32 IgnoredMotionOn = 122;
inline constexpr i32 VideoInit = 200;
inline constexpr i32 VideoLoss = 201;
inline constexpr i32 VideoBack = 202;
inline constexpr i32 VideoBlindOn = 203;
inline constexpr i32 VideoBlindOff = 204;
inline constexpr i32 Event205 = 205;
inline constexpr i32 Event206 = 206;
inline constexpr i32 TextInOn = 300;
inline constexpr i32 TextInOff = 301;
inline constexpr i32 TextIn = 302;
inline constexpr i32 DiskFullOn = 100000;
inline constexpr i32 DiskFullOff = 100001;
inline constexpr i32 DiskAlmostFullOn = 100002;
inline constexpr i32 DiskAlmostFullOff = 100003;
// The disk events 200000 to 200007 are carried by ZelDiskEvent.
inline constexpr i32 DiskBad = 200000;
inline constexpr i32 StorageOff = 200007;
inline constexpr i32 SystemAlive = 300000;
inline constexpr i32 RecorderBadOn = 400000;
inline constexpr i32 RecorderBadOff = 400001;
inline constexpr i32 AudioOn = 500000;
inline constexpr i32 AudioOff = 500001;
inline constexpr i32 IgnoredAudioOn = 500002;
inline constexpr i32 NetworkAlarmOn = 1000000;
inline constexpr i32 NetworkAlarmOff = 1000001;
// From here on the codes are vehicle and recording events; an event of such a type hashes to it.
inline constexpr i32 OverspeedOn = 1100000000;

} // namespace Tavo::ZelEventType
