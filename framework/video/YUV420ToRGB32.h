// The colour conversion of decoded Y'CbCr 4:2:0 frames into 32-bit B, G, R, 0 texture pixels.
#pragma once

// Converts whole row pairs, each row the width rounded up to 16 pixels: the destination must hold that many pixels
// per row and the height rounded up to an even number of rows. With a non-zero flip the rows go upwards from
// destination + (height - 1) * pitch.
void YUV420ToRGB32_MMX(unsigned char* destination, int pitch, const unsigned char* y, const unsigned char* u,
                       const unsigned char* v, int yStride, int uvStride, int width, int height, int flip);

// The converter with flip 0, in the shape IMResourceManager::ProcessTexture calls once destination and pitch are
// left open.
void ConvertYUVFrame(unsigned char* destination, int pitch, const unsigned char* y, const unsigned char* u,
                     const unsigned char* v, int yStride, int uvStride, int width, int height);
