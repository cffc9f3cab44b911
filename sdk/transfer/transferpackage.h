#pragma once

// The frame every board command and data block travels in: head FE FF, a
// big-endian length, control and flags bytes, the payload, a spare byte and a
// four-byte checksum. Builds frames and checks received ones.

#include <cstdint>

#include "transfer/transfer_global.h"

class TRANSFER_API TransferPackage {
public:
    // The control byte (channel, retry, sequence) or the flags byte
    // (broadcast request, network error of a reply).
    union UnionChar {
        uint8_t value;
        struct {
            uint8_t seq : 4;
            uint8_t retry : 3;
            uint8_t channel : 1; // 1 command channel, 0 data channel
        } seqReCh;
        struct {
            uint8_t keep0 : 1;
            uint8_t netErr : 3;
            uint8_t broadcast : 1;
            uint8_t keep1 : 3;
        } netErrKeep;
    };

    static constexpr uint32_t kInitialCapacity = 1536;
    static constexpr uint32_t kGrowStep = 512;
    static constexpr uint16_t kMinPackageLen = 9;
    // The received checks want a whole 12-byte marker region.
    static constexpr uint16_t kMinReplyLen = 20;
    static constexpr uint8_t kBroadcastFlag = 0x10;

    TransferPackage();
    TransferPackage(const TransferPackage &other);
    TransferPackage &operator=(const TransferPackage &other);
    virtual ~TransferPackage();

    virtual bool isHeaderOK();
    virtual bool isPackageOK();
    virtual bool isPackageLenOK();
    // Copies min(n, capacity - pos) bytes; the length is not changed.
    virtual bool setData(const uint8_t *src, int n, int pos);
    // Makes the package exactly these n bytes.
    virtual bool setData(const uint8_t *src, int n);
    virtual bool getData(uint8_t *dst, int n, int pos);
    virtual bool getData(uint8_t *dst, int n);

protected:
    virtual void init();

public:
    // Frames n payload bytes; the sender fills bytes 4 and 5 afterwards.
    virtual bool init(const uint8_t *src, int n, bool enlarge);
    virtual void incCapacity(uint32_t n);
    virtual void setCapacity(uint32_t n);
    virtual const uint8_t *getDataPtr() const;
    virtual uint8_t *getDataPtr();

    uint32_t getCapacity() const { return m_capacity; }
    uint16_t getPackageLen() const { return m_usPackageLen; }
    bool checkData(const uint8_t *data, int n, int pos) const;

    bool setHeader(uint16_t head);
    bool setPackageLen(uint16_t len);
    bool setPackageLenCore(uint16_t len);

    uint8_t getSeqReCh() const;
    void setSeqReCh(uint8_t channel, uint8_t seq, uint8_t retry);
    void setSeqReCh(UnionChar value);
    uint8_t getMsgChannel() const;
    void setMsgChannel(uint8_t channel, uint8_t retry);
    void incrementRetryNum();
    uint8_t getNetERRKeep() const;
    void setBroadCast();
    uint8_t getPara0() const;
    uint8_t getPara1() const;

    void calcCheckSum();
    bool isMsgReceivedFirst(bool enlarge);
    bool isMsgReceivedNotFirst(bool enlarge);
    bool isMsgReceived(bool enlarge);
    bool isMsgAskResend(bool enlarge);

private:
    uint8_t byteAt(uint32_t pos) const { return pos < m_capacity ? m_data[pos] : 0; }
    uint8_t checkSum() const;
    bool markerIs(const uint8_t *marker) const;

    uint16_t m_usPackageLen = 0;
    uint32_t m_capacity = 0;
    uint8_t *m_data = nullptr; // owned, m_capacity bytes
};
