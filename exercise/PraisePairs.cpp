#include "exercise/PraisePairs.h"

#include "platform/resources/Embedded.h"
#include "platform/text/Utf8.h"

namespace {

const PraisePair kPairs[kPraisePairs] = {
    {L"bravo_sound", "praise_video_0"},   {L"gotovo_sound", "praise_video_1"}, {L"molodec_sound", "praise_video_2"},
    {L"otlichno_sound", "praise_video_3"}, {L"ura_sound", "praise_video_4"},
};

}  // namespace

const PraisePair& GetPraisePair(int index) { return kPairs[index]; }

int PraiseIndex(int r) { return static_cast<int>(r * 5.0 * 3.0517578125e-05); }

PraiseBytes FindPraiseBytes(const char* name)
{
    const platform::EmbeddedResource* found = platform::FindEmbeddedArray(name);
    if (found == nullptr) return {};
    return PraiseBytes{found->data, static_cast<unsigned>(found->size)};
}

PraiseBytes FindPraiseBytes(const std::wstring& name) { return FindPraiseBytes(platform::ToUtf8(name).c_str()); }
