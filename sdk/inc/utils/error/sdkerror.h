#pragma once

// The one set of result codes of the SDK's libraries and their users: nearly
// every SDK operation answers with an SdkError.

#include <cstdint>

// A group in the high 16 bits and a detail in the low 16 bits. Logs write it
// as "0x%08x".
enum class SdkError : uint32_t {
    Success = 0x00000000,
    Failure = 0x00000001,

    // start-up
    SocketStartFailed = 0x00100000,
    ApiUnavailable = 0x00100001,

    // interrupted waits and transfers
    Timeout = 0x00200001,
    Aborted = 0x00200002,

    // arguments
    InvalidArgument = 0x00210001,
    InvalidVersion = 0x00210004,

    // sizes, memory and stream transfers
    OutOfRange = 0x00220000,
    NoSpace = 0x00220001,
    WriteFailed = 0x00220003,
    ReadFailed = 0x00220004,
    StateConflict = 0x00220007,

    // state and presence
    NotReady = 0x00230000,
    NotStarted = 0x00230001,
    NotSupported = 0x00230002,
    NotFound = 0x00230003,
    NotOpen = 0x00230004,
    LoadFailed = 0x00230005,
    NotRegistered = 0x00230006,
    ConnectionBroken = 0x00230008,

    // occupation and duplicates
    InUse = 0x00240000,
    AlreadyExists = 0x00240001,
    AlreadyEnabled = 0x00240007,
    Running = 0x00240008,

    // types and modes
    WrongMode = 0x00260000,
    WrongType = 0x00260001,

    // system refusals and malformed text
    SystemError = 0x00270000,
    ParseError = 0x00270001,

    // end of data
    EndOfData = 0x00280001,
    TryAgain = 0x00280002,

    // board state: the execute entry points could not read it (not connected)
    BoardStateUnreadable = 0x00300002,

    // board command executor
    ExecNotOffline = 0x00500000,
    ExecNotBound = 0x00500001,
    ExecBoundElsewhere = 0x00500002,
    ExecListTooLarge = 0x00500003,
    ExecNothingToDownload = 0x00500004,
    ExecNoTransport = 0x00500005,
    ExecOpenFailed = 0x00500006,
};
