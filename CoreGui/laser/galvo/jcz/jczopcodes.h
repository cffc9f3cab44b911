#pragma once

// The opcodes of a JCZ LMC board, one name each. Single commands (below
// 0x8000) run at once and answer with an 8-byte reply, except the
// correction-table entries; list commands are stored in 3072-byte packets
// and run once the list is started. Start-up values whose meaning the board
// keeps to itself are named after their opcode.

#include <cstdint>

namespace JczOp {

// Single commands.
inline constexpr uint16_t kPrepare = 0x03;          // before the start-up parameters
inline constexpr uint16_t kCorrectionEnd = 0x04;    // closes a correction upload
inline constexpr uint16_t kExecuteList = 0x05;
inline constexpr uint16_t kLaserPeriod = 0x06;      // p1 10000 / kHz
inline constexpr uint16_t kReadStatus = 0x07;       // p1 0 status, p1 1 signature
inline constexpr uint16_t kIdentify = 0x09;
inline constexpr uint16_t kReadPosition = 0x0C;
inline constexpr uint16_t kMoveGalvo = 0x0D;        // p1 X, p2 Y, wire coordinates
inline constexpr uint16_t kCorrectionEntry = 0x10;  // no reply
inline constexpr uint16_t kListPrepare = 0x12;      // before the first packet of a list
inline constexpr uint16_t kResumeList = 0x13;
inline constexpr uint16_t kCorrectionStart = 0x15;  // p1 1 a table follows, 0 none
inline constexpr uint16_t kListEnd = 0x16;          // p1 1 after the last packet
inline constexpr uint16_t kSetup17 = 0x17;
inline constexpr uint16_t kPacketWritten = 0x19;
inline constexpr uint16_t kSetup1A = 0x1A;
inline constexpr uint16_t kLaserMode = 0x1B;        // 0 CO2, 1 other sources
inline constexpr uint16_t kSetup1C = 0x1C;
inline constexpr uint16_t kStandby = 0x1D;          // tickle period, width, on
inline constexpr uint16_t kPwmPeriod = 0x1E;
inline constexpr uint16_t kStopList = 0x1F;
inline constexpr uint16_t kPauseList = 0x20;
inline constexpr uint16_t kWriteOutputs = 0x21;
inline constexpr uint16_t kBoardValue = 0x22;
inline constexpr uint16_t kSourceValue23 = 0x23;    // UV and SPI sources
inline constexpr uint16_t kReadInputs = 0x25;
inline constexpr uint16_t kAxisMotion = 0x26;
inline constexpr uint16_t kAxisAccel = 0x27;
inline constexpr uint16_t kAxisMove = 0x29;
inline constexpr uint16_t kReadAxis = 0x2A;
inline constexpr uint16_t kSetup2E = 0x2E;
inline constexpr uint16_t kFiber2F = 0x2F;
inline constexpr uint16_t kFiber30 = 0x30;
inline constexpr uint16_t kSetup31 = 0x31;
inline constexpr uint16_t kFieldScale = 0x32;       // p2 16384 / field mm
inline constexpr uint16_t kOscillator = 0x33;       // p1 1 open, 0 close
inline constexpr uint16_t kFiberStatus = 0x34;
inline constexpr uint16_t kSetup3A = 0x3A;
inline constexpr uint16_t kSimmer = 0x3C;
inline constexpr uint16_t kSetup40 = 0x40;
inline constexpr uint16_t kJobEnd41 = 0x41;
inline constexpr uint16_t kSetup66 = 0x66;
inline constexpr uint16_t kReadData = 0x69;         // p1 index

// List commands.
inline constexpr uint16_t kListJump = 0x8001;
inline constexpr uint16_t kListNop = 0x8002;
inline constexpr uint16_t kListDot = 0x8003;
inline constexpr uint16_t kListDelay = 0x8004;      // 10 µs units
inline constexpr uint16_t kListMark = 0x8005;
inline constexpr uint16_t kListJumpSpeed = 0x8006;
inline constexpr uint16_t kListLaserOnDelay = 0x8007;  // µs
inline constexpr uint16_t kListLaserOffDelay = 0x8008; // µs
inline constexpr uint16_t kListPeriod = 0x800A;     // 100 ns units
inline constexpr uint16_t kListPulse = 0x800B;      // 50 ns units
inline constexpr uint16_t kListMarkSpeed = 0x800C;
inline constexpr uint16_t kListJumpDelay = 0x800D;  // 10 µs units
inline constexpr uint16_t kListPolygonDelay = 0x800F; // 10 µs units
inline constexpr uint16_t kListOutputs = 0x8011;
inline constexpr uint16_t kListPower = 0x8012;
inline constexpr uint16_t kListQPeriod = 0x801B;    // 50 ns units
inline constexpr uint16_t kListSwitchedRun = 0x801C;
inline constexpr uint16_t kListFirstPulseKiller = 0x801E;
inline constexpr uint16_t kListOscillator = 0x8021;
inline constexpr uint16_t kListMopaWidth = 0x8026;
inline constexpr uint16_t kListBegin = 0x8051;
inline constexpr uint16_t kListLaserSource = 0x8053;

} // namespace JczOp
