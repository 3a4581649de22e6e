#include "framework/render/SkinDecodeAhead.h"

#include "framework/render/DefaultSkin.h"
#include "platform/resources/Embedded.h"
#include "platform/text/Utf8.h"

SkinDecodeAhead::SkinDecodeAhead() : m_pictures(kDefaultSkin.size())
{
    // The table of compiled-in files is read here: tests change it on this thread.
    std::vector<const platform::EmbeddedResource*> arrays;
    arrays.reserve(kDefaultSkin.size());
    for (const wchar_t* name : kDefaultSkin) arrays.push_back(platform::FindEmbeddedArray(platform::ToUtf8(name)));
    m_thread = std::thread([this, arrays = std::move(arrays)] {
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            if (arrays[i] == nullptr) continue;
            DecodePngFromMemory(arrays[i]->data, static_cast<unsigned>(arrays[i]->size), &m_pictures[i]);
        }
    });
}

SkinDecodeAhead::~SkinDecodeAhead()
{
    if (m_thread.joinable()) m_thread.join();
}

std::vector<DecodedPicture>& SkinDecodeAhead::Pictures()
{
    if (m_thread.joinable()) m_thread.join();
    return m_pictures;
}
