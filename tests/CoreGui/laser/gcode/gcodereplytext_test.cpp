// Clearing the reply text a G-code stream thread has collected.

#include "CoreGui/laser/gcode/gcodereplytext.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

TEST(GCodeReplyText, ClearsTheCollectedTextOnlyWhereThereIsAThread)
{
    Protocol_GRBL grbl;
    clearStreamReplyText(&grbl); // no thread yet
    clearStreamReplyText(nullptr);
    grbl.streamThread = grbl.createStreamThread();
    ASSERT_NE(grbl.streamThread, nullptr);
    {
        QMutexLocker lock(&grbl.streamThread->replyLock);
        grbl.streamThread->collectedText = "ok\n[VER:1.1]\n";
    }
    clearStreamReplyText(&grbl);
    QMutexLocker lock(&grbl.streamThread->replyLock);
    EXPECT_TRUE(grbl.streamThread->collectedText.isEmpty());
}
