// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/BlockStream.h"

namespace sylmor {
namespace {

// Fails the allocation with the given number (0 = the first).
class StarvedEngine : public ToneEngine {
public:
    explicit StarvedEngine(int failing) : m_failing(failing) {}

protected:
    // Counts requests from 0 and refuses just the one that matches; those after it are granted
    // again.
    bool MayAllocate() override { return m_count++ != m_failing; }

private:
    int m_failing;
    int m_count = 0;
};

TEST(Allocation, FailingTableFreesTheOnesBefore)
{
    // Request 17 falls among the second bank's tables, so 17 tables already exist when it is
    // refused and must be given back.
    StarvedEngine engine(17);
    EXPECT_FALSE(engine.AllocateTables());
    for (int t = 0; t < kSlots; ++t)
        EXPECT_EQ(engine.m_table[t], nullptr) << t;
}

TEST(BlockStream, StartsAsPlayDoes)
{
    ToneEngine engine;
    engine.ApplyBuiltInDefaults();
    // Moved off zero so that the check after Start() can tell a rewind from a position left alone.
    engine.m_pos[0] = 5;
    BlockStream stream(engine);
    ASSERT_TRUE(stream.Start());
    for (int v = 0; v < kVoices; ++v) {
        EXPECT_EQ(engine.m_voiceDirty[v], 0);
        EXPECT_EQ(engine.m_activeBank[v], 0);
    }
    EXPECT_EQ(engine.m_pos[0], 0);
    const std::int16_t* block = stream.Next();
    // The pointer is the engine's own first mix buffer, not a copy.
    EXPECT_EQ(block, engine.m_mixBuf[0].get());
}

TEST(BlockStream, NoMemoryForTheBlockLeavesNothingTaken)
{
    StarvedEngine engine(32);  // the 32 tables come first, then the block
    engine.ApplyBuiltInDefaults();
    BlockStream stream(engine);
    EXPECT_FALSE(stream.Start());
    // All 32 tables had been granted by then, so null here means the failed Start() released them.
    EXPECT_EQ(engine.m_table[0], nullptr);
    EXPECT_EQ(engine.m_mixBuf[0], nullptr);
}

}  // namespace
}  // namespace sylmor
