#include "platform/gdi/FaceCell.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace platform {

FaceCell WindowsCell(FT_Face face)
{
    FaceCell cell{face->ascender, -face->descender, face->units_per_EM / 2};
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) {
        cell.ascent = os2->usWinAscent;
        cell.descent = os2->usWinDescent;
        cell.average = os2->xAvgCharWidth;
    }
    return cell;
}

}  // namespace platform
