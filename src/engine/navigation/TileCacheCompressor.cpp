/*
 * Copies layer bytes unchanged in both directions, so the stored size equals the source size and a
 * round trip gives back the same bytes. Both calls check the room first, and on failure they write
 * neither the data nor the size.
 */
#include "engine/navigation/TileCacheCompressor.h"

#include <cstring>

namespace pinfall {

dtStatus TileCacheCompressor::compress(const unsigned char* buffer, int bufferSize,
                                       unsigned char* compressed, int maxCompressedSize,
                                       int* compressedSize) {
    // Equal sizes pass: 4096 bytes fit a destination of 4096, which is what maxCompressedSize asks
    // for.
    if (bufferSize > maxCompressedSize) {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus TileCacheCompressor::decompress(const unsigned char* compressed, int compressedSize,
                                         unsigned char* buffer, int maxBufferSize,
                                         int* bufferSize) {
    if (compressedSize > maxBufferSize) {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

}  // namespace pinfall
