// A face's character cell as GDI measures it, in font units: the Windows ascent and descent of the OS/2 table
// (the hhea values without one) and the average character width.
#pragma once

typedef struct FT_FaceRec_* FT_Face;

namespace platform {

struct FaceCell {
    long ascent;
    long descent;
    long average;
};

FaceCell WindowsCell(FT_Face face);

}  // namespace platform
