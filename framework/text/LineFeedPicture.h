// The picture of a line feed: one white pixel with alpha 0, as a PNG file.
#pragma once

extern const unsigned char kLineFeedPicture[];
extern const unsigned kLineFeedPictureSize;
