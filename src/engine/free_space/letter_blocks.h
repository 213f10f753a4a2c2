// The letters of one fill file's stream, made a block ahead of its writes on
// a thread of their own: while one block is written, the next is made, so
// that the fill goes at the device's speed rather than at the device's and
// the letters' one after the other. Owns its two blocks and the thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/util/job_threads.h"
#include "engine/util/letter_generator.h"

namespace purgix {

class LetterBlocks {
public:
    // Two blocks of `blockSize` letters, aligned for direct writes.
    explicit LetterBlocks(std::size_t blockSize);
    ~LetterBlocks() { Stop(); }
    LetterBlocks(const LetterBlocks&) = delete;
    LetterBlocks& operator=(const LetterBlocks&) = delete;

    // False where the blocks could not be had.
    bool valid() const { return blocks_[0] != nullptr && blocks_[1] != nullptr; }
    // The stream of `seed` from its first letter on.
    void Start(std::uint32_t seed);
    // The letters not taken yet of the current block (at least one), as
    // `available` of them at the result, aligned as the block is where
    // every take so far was.
    const char* Next(std::size_t& available) const;
    // `count` of them were written.
    void Take(std::size_t count);
    // Waits for the block being made, and makes none more.
    void Stop();

private:
    struct Free {
        void operator()(char* block) const;
    };
    void MakeAhead(std::size_t which);

    std::size_t blockSize_;
    std::unique_ptr<char, Free> blocks_[2];
    std::size_t current_ = 0;
    std::size_t taken_ = 0;
    std::unique_ptr<LetterGenerator> stream_;
    // The other block is made on a thread of this pool (not std::async: the
    // futures' thread-local state makes the program need the loader by name,
    // which the package's check refuses).
    JobThreads threads_;
    JobThreads::Task making_;
};

}  // namespace purgix
