/*
 * Manages the blocks behind the sample FIFO and wraps it in a procedural interface. Writes go
 * through writeRuns, which asks allocateBuffer or nextBlock for room; reads and skips go through
 * readRuns, which turns emptied blocks into spares that allocateBuffer takes up again. A write
 * block equal to blocks.end() means the channel has no block yet, a state that initBuffers and
 * reset both restore. initBuffers has to come before samples are stored, since without a block
 * size a non-empty write is refused.
 */
#include "tmx/iobuffer.h"

#include <string>

namespace tmx_2_99_122 {

TMXIOBuffer::TMXIOBuffer(const zorevi::allocator::aligned_allocator<float>&) : readBlock(blocks.end()) {}

TMXIOBuffer::~TMXIOBuffer() = default;

bool TMXIOBuffer::initBuffers(int framesPerBlock, int channels) {
    if (framesPerBlock <= 0 || channels < 0)
        throw TMXError("TMXIOBuffer::initBuffers", " called with a block size below 1 or a negative channel count",
                       eTMXError, -1);
    if (blocks.size() > 0) return false;
    // Spares of another shape cannot be reused.
    if (framesPerBlock != blockFrames || channels != numChannels) blocks.reinit();
    blockFrames = framesPerBlock;
    numChannels = channels;
    // With every channel at end(), the first write to any of them fetches a block for all.
    writeBlocks.assign(static_cast<std::size_t>(channels), blocks.end());
    writeOffsets.assign(static_cast<std::size_t>(channels), 0);
    writePositions.reset(new std::atomic<std::int32_t>[static_cast<std::size_t>(channels)]);
    endFlags.reset(new std::atomic<std::int32_t>[static_cast<std::size_t>(channels)]);
    for (int c = 0; c < channels; ++c) {
        writePositions[c].store(0);
        endFlags[c].store(0);
    }
    readBlock = blocks.end();
    readPosition.store(0);
    readOffset = 0;
    return true;
}

TMXIOBuffer::Position TMXIOBuffer::allocateBuffer() {
    Block* fresh = nullptr;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        if (blocks.spareCount() == 0) {
            // A new block is made only while the buffer grows; steady state reuses spares.
            fresh = new Block(blockFrames, numChannels);
            try {
                blocks.insert(blocks.end(), fresh);
            } catch (...) {
                delete fresh;
                throw;
            }
        } else {
            Block** spare = blocks.lockFirstSpare();
            blocks.insert(blocks.end(), *spare);
        }
    }
    const Position added = std::prev(blocks.end());
    // Channels still without a block start in the new one, so that a given frame lies in the same
    // block for every channel. With two channels, the first write to channel 0 fetches the block
    // and channel 1 finds it already assigned.
    for (Position& p : writeBlocks)
        if (p == blocks.end()) p = added;
    return added;
}

// A channel behind the others finds the block they already appended; only the foremost one
// allocates. The lock is released before allocateBuffer because that takes the same non-recursive
// mutex; with a single writer nothing else appends in between.
TMXIOBuffer::Position TMXIOBuffer::nextBlock(Position p) {
    {
        std::lock_guard<std::mutex> lock(listMutex);
        const Position next = std::next(p);
        if (next != blocks.end()) return next;
    }
    return allocateBuffer();
}

void TMXIOBuffer::fillData(int n, int channel) {
    checkChannel(channel, "TMXIOBuffer::fillData");
    checkCount(n, "TMXIOBuffer::fillData");
    const int channels = numChannels;
    writeRuns(n, channel, [&](Block& b, int frame, int take, int) {
        float* data = b.data();
        for (int i = 0; i < take; ++i) data[(frame + i) * channels + channel] = 0.f;
    });
}

// Reads with a copy step that does nothing, so the position advances and emptied blocks are
// recycled as in getData. Returns the number skipped, less than nFrames when fewer are available.
std::int32_t TMXIOBuffer::skipData(int nFrames) {
    return readRuns(nFrames, [](const Block&, int, int, int) {});
}

void TMXIOBuffer::reset() {
    std::lock_guard<std::mutex> lock(listMutex);
    while (blocks.size() > 0) blocks.recycleFront();
    for (int c = 0; c < numChannels; ++c) {
        endFlags[c].store(0);
        writePositions[c].store(0);
        writeOffsets[static_cast<std::size_t>(c)] = 0;
        writeBlocks[static_cast<std::size_t>(c)] = blocks.end();
    }
    readBlock = blocks.end();
    // Position 0 also makes the next read take its first block afresh from the list.
    readPosition.store(0);
    readOffset = 0;
}

void TMXIOBuffer::allocateFreeBuffer() {
    // Built before locking to keep the lock short; ownership is given up only after addSpare
    // succeeded, so a throw frees the block.
    std::unique_ptr<Block> block(new Block(blockFrames, numChannels));
    std::lock_guard<std::mutex> lock(listMutex);
    blocks.addSpare(block.get());
    block.release();
}

std::int32_t TMXIOBuffer::writePos(int channel) const {
    checkChannel(channel, "writePos(TMXIOBuffer* iob, int chan)");
    return writePositions[channel].load(std::memory_order_acquire);
}

// A frame counts only once every channel has it: write positions 10 and 7 with read position 4
// give 3.
std::int32_t TMXIOBuffer::numAvailableFrames() const {
    if (numChannels == 0) return 0;
    std::int32_t least = writePositions[0].load(std::memory_order_acquire);
    for (int c = 1; c < numChannels; ++c) least = std::min(least, writePositions[c].load(std::memory_order_acquire));
    std::int32_t read = readPosition.load(std::memory_order_acquire);
    // Starting from read - 1 forces at least one more load; the loop ends when two loads in a row
    // agree.
    for (std::int32_t again = read - 1; again != read;) {
        again = read;
        read = readPosition.load(std::memory_order_acquire);
    }
    return least - read;
}

std::int64_t TMXIOBuffer::numUsedBlocks() const {
    std::lock_guard<std::mutex> lock(listMutex);
    return blocks.size();
}

std::int64_t TMXIOBuffer::numSpareBlocks() const {
    std::lock_guard<std::mutex> lock(listMutex);
    return blocks.spareCount();
}

// The release store pairs with the acquire load in endFlag, so a thread that sees the flag also
// sees the samples written before it was set.
void TMXIOBuffer::setEndFlags() {
    for (int c = 0; c < numChannels; ++c) endFlags[c].store(1, std::memory_order_release);
}

bool TMXIOBuffer::endFlag(int channel) const {
    checkChannel(channel, "TMXIOBuffer::endFlag");
    return endFlags[channel].load(std::memory_order_acquire) != 0;
}

void TMXIOBuffer::checkChannel(int channel, const char* where) const {
    if (channel < 0 || channel >= numChannels)
        throw TMXError(where, " called with a channel outside the buffer", eTMXError, -1);
}

void TMXIOBuffer::checkCount(int n, const char* where) const {
    if (n < 0) throw TMXError(where, " called with a negative count", eTMXError, -1);
    // With a block size of 0 the loop in writeRuns would never advance; a count of 0 passes
    // because it needs no block.
    if (n > 0 && blockFrames <= 0) throw TMXError(where, " called on a buffer without block size", eTMXError, -1);
}

namespace {
constexpr const char* kNull = "called with uninitialized iob pointer";

TMXIOBuffer& checked(TMXIOBuffer* iob, const char* where) {
    if (!iob) throw TMXError(where, kNull, eTMXError, -1);
    return *iob;
}

template <class T>
int getDataAs(TMXIOBuffer* iob, T* out, int numFrames) {
    return checked(iob, "getData(TMXIOBuffer* iob,OTYPE *out, int numFrames)").getData(out, numFrames);
}
}  // namespace

// The caller owns the result and ends it with deleteIOBuffer. If initBuffers refuses the sizes,
// the buffer is freed before the error leaves. The last argument is ignored.
TMXIOBuffer* createIOBuffer(int frames, int channels, void*) {
    std::unique_ptr<TMXIOBuffer> iob(new TMXIOBuffer());
    iob->initBuffers(frames, channels);
    return iob.release();
}

void deleteIOBuffer(TMXIOBuffer* iob) {
    delete iob;
}

// Empties the buffer, then adds spares until its blocks, old ones included, can hold the given
// frames: 1000 frames in blocks of 256 need four blocks (1024).
void resetIOBuffer(TMXIOBuffer* iob, int frames) {
    TMXIOBuffer& b = checked(iob, "resetIOBuffer(TMXIOBuffer* iob)");
    if (frames < 0) throw TMXError("resetIOBuffer(TMXIOBuffer* iob)", " called with a negative count", eTMXError, -1);
    // Checked before the reset, so a refused call leaves the content alone; with a block size of 0
    // the loop below would never end.
    if (frames > 0 && b.getBufferFrames() <= 0)
        throw TMXError("resetIOBuffer(TMXIOBuffer* iob)", " called on a buffer without block size", eTMXError, -1);
    b.reset();
    while ((b.numUsedBlocks() + b.numSpareBlocks()) * b.getBufferFrames() < frames) b.allocateFreeBuffer();
}

int getNumChannels(TMXIOBuffer* iob) {
    return checked(iob, "getNumChannels(TMXIOBuffer* iob)").getNumChannels();
}
int readPos(TMXIOBuffer* iob) {
    return checked(iob, "readPos(TMXIOBuffer* iob)").readPos();
}
int writePos(TMXIOBuffer* iob, int chan) {
    return checked(iob, "writePos(TMXIOBuffer* iob, int chan)").writePos(chan);
}
int getBufferFrames(TMXIOBuffer* iob) {
    return checked(iob, "getBufferFrames(TMXIOBuffer* iob)").getBufferFrames();
}
int getNumAvailableFrames(TMXIOBuffer* iob) {
    return checked(iob, "getNumAvailableFrames(TMXIOBuffer* iob)").numAvailableFrames();
}
void skipData(TMXIOBuffer* iob, int numFrames) {
    checked(iob, "skipData(TMXIOBuffer* iob, int numFrames)").skipData(numFrames);
}
// Values beyond full scale are clipped: 0.5 becomes 16384, -2.0 becomes -32767 and NaN becomes 0.
int getData(TMXIOBuffer* iob, short* out, int numFrames) {
    return getDataAs(iob, out, numFrames);
}
int getData(TMXIOBuffer* iob, int* out, int numFrames) {
    return getDataAs(iob, out, numFrames);
}
int getData(TMXIOBuffer* iob, float* out, int numFrames) {
    return getDataAs(iob, out, numFrames);
}
int getData(TMXIOBuffer* iob, double* out, int numFrames) {
    return getDataAs(iob, out, numFrames);
}
void storeData(TMXIOBuffer* iob, const float* in, int numSamples, int channel) {
    checked(iob, "storeData(TMXIOBuffer* iob,const REAL *out, int numSamples, int channel, VALUE_MOD&)")
        .storeData(in, numSamples, channel, TMXIOBuffer::identic());
}
void storeData(TMXIOBuffer* iob, const double* in, int numSamples, int channel) {
    checked(iob, "storeData(TMXIOBuffer* iob,const REAL *out, int numSamples, int channel, VALUE_MOD&)")
        .storeData(in, numSamples, channel, TMXIOBuffer::identic());
}
// Unlike the overloads with a channel, this takes interleaved frames of all channels and throws
// when their write positions differ.
void storeData(TMXIOBuffer* iob, const float* in, int numFrames) {
    checked(iob, "storeData(TMXIOBuffer* iob,const REAL *out, int numSamples, VALUE_MOD&)")
        .storeData(in, numFrames, TMXIOBuffer::identic());
}
void storeData(TMXIOBuffer* iob, const double* in, int numFrames) {
    checked(iob, "storeData(TMXIOBuffer* iob,const REAL *out, int numSamples, VALUE_MOD&)")
        .storeData(in, numFrames, TMXIOBuffer::identic());
}

}  // namespace tmx_2_99_122
