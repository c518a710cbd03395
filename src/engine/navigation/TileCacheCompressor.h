#pragma once

#include <DetourTileCacheBuilder.h>

namespace pinfall {

// Stores the tile cache's ground layers as they are. The alley's layers are small, and
// keeping them plain makes re-cutting a tile a copy instead of a decompression.
class TileCacheCompressor : public dtTileCacheCompressor {
  public:
    int maxCompressedSize(int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                      int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                        int maxBufferSize, int* bufferSize) override;
};

}  // namespace pinfall
