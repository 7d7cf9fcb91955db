// Ball pool and the motion of one ball: every code at every speed, the walls, and the order of the steps.
#include <vector>

#include "tests/game_play/play_fixture.h"

namespace {

using namespace playtest;
using game::g_play;

struct MotionCase {
  const char* name;
  std::int32_t speed;
  game::Ball start;  // active is always 1
  std::vector<int> draws;  // forced GetRandom results, all of which must be taken
  game::Ball end;
  int bounces;
};

class BallMotion : public PlayFieldTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(BallMotion, OneFrame) {
  const MotionCase& c = GetParam();
  g_play.balls.slot[3] = c.start;
  for (int v : c.draws) HeadlessQueueRandom(v);

  MoveBall(3, c.speed);

  const game::Ball& b = g_play.balls.slot[3];
  EXPECT_EQ(b.active, c.end.active);
  EXPECT_EQ(b.x, c.end.x);
  EXPECT_EQ(b.y, c.end.y);
  EXPECT_EQ(b.h, c.end.h);
  EXPECT_EQ(b.v, c.end.v);
  EXPECT_EQ(SoundCount(kBounce), c.bounces);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0) << "every forced draw is taken, no more";
}

// {active, x, y, h, v}
const MotionCase kMotionCases[] = {
    // Free flight: code 0/2 move by s, 1/3 by s + 1, at every speed.
    {"s1_right_fast_up_fast", 1, {1, 200, 200, 1, 3}, {}, {1, 202, 198, 1, 3}, 0},
    {"s1_right_slow_up_slow", 1, {1, 200, 200, 0, 2}, {}, {1, 201, 199, 0, 2}, 0},
    {"s2_left_slow_down_slow", 2, {1, 200, 200, 2, 0}, {}, {1, 198, 202, 2, 0}, 0},
    {"s2_left_fast_down_fast", 2, {1, 200, 200, 3, 1}, {}, {1, 197, 203, 3, 1}, 0},
    {"s3_right_slow_down_fast", 3, {1, 200, 200, 0, 1}, {}, {1, 203, 204, 0, 1}, 0},
    {"s3_left_fast_up_slow", 3, {1, 200, 200, 3, 2}, {}, {1, 196, 197, 3, 2}, 0},
    {"s4_right_fast_down_slow", 4, {1, 200, 200, 1, 0}, {}, {1, 205, 204, 1, 0}, 0},
    {"s4_left_slow_up_fast", 4, {1, 200, 200, 2, 3}, {}, {1, 196, 195, 2, 3}, 0},
    // Right wall: turned and carried back left in the same frame.
    {"right_wall_turns_to_2", 2, {1, 413, 200, 0, 0}, {0}, {1, 413, 202, 2, 0}, 1},
    {"right_wall_turns_to_3", 2, {1, 413, 200, 0, 0}, {1}, {1, 412, 202, 3, 0}, 1},
    {"right_wall_fast", 2, {1, 412, 200, 1, 0}, {0}, {1, 413, 202, 2, 0}, 1},
    {"one_short_of_right_wall", 2, {1, 412, 200, 0, 0}, {}, {1, 414, 202, 0, 0}, 0},
    // Left wall: turned but stays until the next frame.
    {"left_wall_turns_to_0", 2, {1, 27, 200, 2, 0}, {0}, {1, 25, 202, 0, 0}, 1},
    {"left_wall_turns_to_1", 2, {1, 27, 200, 2, 0}, {1}, {1, 25, 202, 1, 0}, 1},
    {"left_wall_fast", 2, {1, 28, 200, 3, 0}, {1}, {1, 25, 202, 1, 0}, 1},
    {"one_short_of_left_wall", 2, {1, 28, 200, 2, 0}, {}, {1, 26, 202, 2, 0}, 0},
    // Top wall.
    {"top_from_fast_up", 1, {1, 200, 28, 0, 3}, {1}, {1, 201, 26, 0, 1}, 1},
    {"one_short_of_top", 1, {1, 200, 29, 0, 3}, {}, {1, 201, 27, 0, 3}, 0},
    // Code 2 reaching the top is turned twice: the second draw decides, two bounce sounds.
    {"top_double_turn_second_draw_decides", 2, {1, 200, 28, 0, 2}, {1, 0}, {1, 202, 26, 0, 0}, 2},
    {"top_double_turn_other_way", 2, {1, 200, 28, 0, 2}, {0, 1}, {1, 202, 26, 0, 1}, 2},
    // Code 3 already at the top is turned before it moves, and again by the second test.
    {"code3_already_at_top", 1, {1, 200, 26, 0, 3}, {1, 1}, {1, 201, 26, 0, 1}, 2},
    // Bottom: retired at 480, kept in play at 479.
    {"falls_out_at_480", 1, {1, 200, 478, 0, 1}, {}, {0, 201, 480, 0, 1}, 0},
    {"stays_in_at_479", 1, {1, 200, 477, 0, 1}, {}, {1, 201, 479, 0, 1}, 0},
    // Code -1: no motion and no side-wall test on that axis; the top test still applies.
    {"h_minus1_beyond_right_wall", 1, {1, 500, 200, -1, 0}, {}, {1, 500, 201, -1, 0}, 0},
    {"h_minus1_beyond_left_wall", 1, {1, 10, 200, -1, 0}, {}, {1, 10, 201, -1, 0}, 0},
    {"v_minus1_stands_still", 3, {1, 200, 200, 0, -1}, {}, {1, 203, 200, 0, -1}, 0},
    {"v_minus1_at_top_still_turned_twice", 1, {1, 200, 20, 0, -1}, {0, 1}, {1, 201, 20, 0, 1}, 2},
    // Speeds outside 1..4 (a bad editor stage file) play as the nearest speed that exists.
    {"speed_0_plays_as_1", 0, {1, 200, 200, 1, 1}, {}, {1, 202, 202, 1, 1}, 0},
    {"speed_negative_plays_as_1", -1000, {1, 200, 200, 0, 2}, {}, {1, 201, 199, 0, 2}, 0},
    {"speed_9_plays_as_4", 9, {1, 200, 200, 1, 3}, {}, {1, 205, 195, 1, 3}, 0},
    {"speed_max_plays_as_4", 2147483647, {1, 200, 200, 0, 0}, {}, {1, 204, 204, 0, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, BallMotion, ::testing::ValuesIn(kMotionCases), CaseName());

using BallPool = PlayFieldTest;

TEST_F(BallPool, ResetFreesEverySlotBelowTheFieldAndKeepsTheRest) {
  PlaceBall(0, 120, 300, 3, 2);
  PlaceBall(199, 50, 40, 1, 0);
  ResetBallPool();
  for (const game::Ball& b : g_play.balls.slot) {
    EXPECT_EQ(b.active, 0);
    EXPECT_EQ(b.y, 480);
  }
  EXPECT_EQ(g_play.balls.slot[0].x, 120);
  EXPECT_EQ(g_play.balls.slot[0].h, 3);
  EXPECT_EQ(g_play.balls.slot[0].v, 2);
  EXPECT_EQ(g_play.balls.slot[199].x, 50);
}

TEST_F(BallPool, FindFreeBallReturnsTheLowestFreeSlotOrNone) {
  EXPECT_EQ(FindFreeBall(), 0);
  for (int i = 0; i < 5; ++i) PlaceBall(i, 200, 200, 0, 0);
  EXPECT_EQ(FindFreeBall(), 5);
  PlaceBall(5, 200, 200, 0, 0);
  PlaceBall(7, 200, 200, 0, 0);
  EXPECT_EQ(FindFreeBall(), 6);
  FillPool();
  EXPECT_EQ(FindFreeBall(), game::kNoFreeBall);
  g_play.balls.slot[199].active = 0;
  EXPECT_EQ(FindFreeBall(), 199);
}

TEST_F(BallPool, MoveBallLeavesFreeSlotsAndBadSlotNumbersAlone) {
  game::Ball& b = g_play.balls.slot[4];
  b = game::Ball{0, 200, 480, 2, 3};
  MoveBall(4, 2);
  EXPECT_EQ(b.y, 480) << "a free slot must stay below every window";
  EXPECT_EQ(b.x, 200);
  MoveBall(-1, 1);
  MoveBall(game::kBallSlots, 1);
  EXPECT_EQ(SoundCount(kBounce), 0);
}

}  // namespace
