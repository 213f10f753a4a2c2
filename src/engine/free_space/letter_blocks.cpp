#include "engine/free_space/letter_blocks.h"

#include <cstdlib>
#include <new>
#include <system_error>

#include "engine/sys/file_system.h"

namespace purgix {
namespace {

char* AlignedBlock(std::size_t size) {
    void* block = nullptr;
    return ::posix_memalign(&block, kDirectAlignment, size) == 0 ? static_cast<char*>(block) : nullptr;
}

}  // namespace

void LetterBlocks::Free::operator()(char* block) const { std::free(block); }

LetterBlocks::LetterBlocks(std::size_t blockSize)
    : blockSize_(blockSize),
      blocks_{std::unique_ptr<char, Free>(AlignedBlock(blockSize)),
              std::unique_ptr<char, Free>(AlignedBlock(blockSize))} {}

void LetterBlocks::Start(std::uint32_t seed) {
    Stop();
    stream_ = std::make_unique<LetterGenerator>(seed);
    current_ = taken_ = 0;
    stream_->Fill(blocks_[0].get(), blockSize_);
    MakeAhead(1);
}

// The block after the current one, made while the current one is written
// (here, where no thread can be started).
void LetterBlocks::MakeAhead(std::size_t which) {
    char* block = blocks_[which].get();
    LetterGenerator* stream = stream_.get();
    const std::size_t size = blockSize_;
    try {
        making_ = threads_.Start([=] { stream->Fill(block, size); });
    } catch (const std::system_error&) {
        stream->Fill(block, size);
    } catch (const std::bad_alloc&) {
        stream->Fill(block, size);
    }
}

const char* LetterBlocks::Next(std::size_t& available) const {
    available = blockSize_ - taken_;
    return blocks_[current_].get() + taken_;
}

void LetterBlocks::Take(std::size_t count) {
    taken_ += count;
    if (taken_ < blockSize_) return;
    if (making_.joinable()) making_.join();
    const std::size_t written = current_;
    current_ ^= 1;
    taken_ = 0;
    MakeAhead(written);
}

void LetterBlocks::Stop() {
    if (making_.joinable()) making_.join();
}

}  // namespace purgix
