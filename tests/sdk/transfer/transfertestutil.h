#pragma once

// What the transfer tests share: the log capture, a transport whose medium is
// a BoardLogic in memory, and byte helpers.

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/boardlogic.h"
#include "sdk/utils/utils_test_access.h"
#include "transfer/transfer.h"
#include "transfer/transferpackage.h"

using fakes::Bytes;

inline Bytes bytesOf(const TransferPackage &p)
{
    return Bytes(p.getDataPtr(), p.getDataPtr() + p.getPackageLen());
}

inline size_t countOf(const std::string &text, const std::string &piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// A TCP-typed transport (so a failed exchange counts no devices over the
// network) whose packages go to a BoardLogic and whose replies come back
// from it. Writes can be made to fail.
class MemoryTransfer : public Transfer {
public:
    explicit MemoryTransfer(bool framed = true, bool enlarge = true)
        : board(framed, enlarge)
    {
        m_type = COMM_TCP;
        m_headTail = framed;
        m_enlarge = enlarge;
    }

    bool isOpen() override { return open || m_virtual; }
    bool openDev() override { return open = true; }
    void closeDev() override { open = false; }

    bool writePortCore(PortType port, TransferPackage *package) override
    {
        ports.push_back(port);
        sent.push_back(bytesOf(*package));
        if (failWrites > 0) {
            --failWrites;
            return false;
        }
        for (const fakes::Outgoing &out : board.answer(package->getDataPtr(),
                                                       package->getPackageLen(), "board"))
            if (!out.fromOther && !out.bytes.empty())
                replies.push_back(out.bytes);
        return true;
    }

    bool readPortCore(PortType, TransferPackage *package) override
    {
        ++reads;
        if (replies.empty())
            return false;
        package->setData(replies.front().data(), int(replies.front().size()));
        replies.pop_front();
        return true;
    }

    int errCount() const { return m_errCount; }
    uint32_t seqCmd() const { return m_dwSeqCmd; }

    fakes::BoardLogic board;
    bool open = true;
    int failWrites = 0;
    int reads = 0;
    std::vector<PortType> ports;
    std::vector<Bytes> sent;
    std::deque<Bytes> replies;
};
