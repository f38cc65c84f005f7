// The key of a channel: the API side of the pitch shifter.
#include "engine.h"

#include "errors.h"

#include <climits>

namespace vokrin::engine {

bool Engine::setTranspose(uint32_t handle, int semitones)
{
    auto channel = lockChannel(handle);
    if (!channel)
        return false;
    if (semitones < PitchShifter::kMinSemitones || semitones > PitchShifter::kMaxSemitones) {
        setLastError(kErrIllParam);
        return false;
    }
    // The shifter (the stretcher, its buffers sized for the largest block) is made here,
    // once, so the mixer never allocates; a channel never transposed costs nothing.
    if (semitones != 0 && !channel->shifterOwned) {
        channel->shifterOwned =
            std::make_unique<PitchShifter>(channel->outRate, channel->channels, Channel::kMaxBlock);
        channel->shifter.store(channel->shifterOwned.get(), std::memory_order_release);
    }
    channel->semitones.store(semitones, std::memory_order_release);
    setLastError(kOk);
    return true;
}

int Engine::transpose(uint32_t handle)
{
    auto channel = lockChannel(handle);
    if (!channel)
        return INT_MIN;
    setLastError(kOk);
    return channel->semitones.load();
}

} // namespace vokrin::engine
