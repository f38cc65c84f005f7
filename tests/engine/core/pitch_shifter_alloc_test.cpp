// The shifter on the mixer's side allocates and frees nothing: key changes in both
// directions, crossing 0, fades, drains, seeks and the silent tail, in the block sizes an
// output asks for. Counted by standing in for the C allocator on this thread (not under a
// sanitizer, which has its own).
#include "audio/engine/pitch_shifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VOKRIN_COUNT_ALLOCATIONS 0
#else
#define VOKRIN_COUNT_ALLOCATIONS 1
#endif

namespace {

thread_local bool t_counting = false;
thread_local long t_calls = 0;

} // namespace

#if VOKRIN_COUNT_ALLOCATIONS
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

void *malloc(size_t n)
{
    t_calls += t_counting;
    return __libc_malloc(n);
}
void *calloc(size_t count, size_t n)
{
    t_calls += t_counting;
    return __libc_calloc(count, n);
}
void *realloc(void *p, size_t n)
{
    t_calls += t_counting;
    return __libc_realloc(p, n);
}
int posix_memalign(void **p, size_t alignment, size_t n)
{
    t_calls += t_counting;
    *p = __libc_memalign(alignment, n);
    return *p ? 0 : ENOMEM;
}
void *aligned_alloc(size_t alignment, size_t n)
{
    t_calls += t_counting;
    return __libc_memalign(alignment, n);
}
void free(void *p)
{
    t_calls += t_counting && p;
    __libc_free(p);
}
}
#endif

namespace vokrin::engine {
namespace {

TEST(PitchShifterOnTheMixer, AllocatesAndFreesNothing)
{
#if !VOKRIN_COUNT_ALLOCATIONS
    GTEST_SKIP() << "a sanitizer owns the allocator here";
#endif
    constexpr int kRate = 44100;
    constexpr int kMaxBlock = 4096;
    PitchShifter shifter(kRate, 2, kMaxBlock); // the API's side: allocates
    std::vector<float> out(2 * kMaxBlock);
    std::mt19937 random(7);
    const int blocks[] = {64, 256, 441, 1024, 4096};
    double phase = 0;
    int target = 0;

    t_counting = true;
    for (int step = 0; step < 3000; ++step) {
        if (step % 25 == 0)
            target = static_cast<int>(random() % 13) - 6; // 0 included: fades out, drains
        const int frames = blocks[random() % 5];
        const int need = shifter.inputFor(frames, target);
        const bool tail = step % 400 == 399; // the end of a song: the rest is silence
        const int real = tail ? need / 2 : need;
        float *in = shifter.input();
        for (int i = 0; i < real; ++i) {
            in[2 * i] = in[2 * i + 1] = static_cast<float>(0.4 * std::sin(phase));
            phase += 2 * M_PI * 440.0 / kRate;
        }
        shifter.process(real, need - real, out.data(), frames);
        if (tail || step % 150 == 149)
            shifter.reset(); // a seek
    }
    t_counting = false;
    EXPECT_EQ(t_calls, 0) << "allocator calls while mixing";
}

} // namespace
} // namespace vokrin::engine
