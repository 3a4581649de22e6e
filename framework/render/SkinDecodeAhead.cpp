#include "framework/render/SkinDecodeAhead.h"

#include <system_error>

#include "framework/render/DefaultSkin.h"
#include "platform/resources/Embedded.h"
#include "platform/text/Utf8.h"

SkinDecodeAhead::SkinDecodeAhead() : m_pictures(kDefaultSkin.size())
{
    // The table of compiled-in files is read here: tests change it on this thread.
    std::vector<const platform::EmbeddedResource*> arrays;
    arrays.reserve(kDefaultSkin.size());
    for (const wchar_t* name : kDefaultSkin) arrays.push_back(platform::FindEmbeddedArray(platform::ToUtf8(name)));
    try {
        m_thread = std::thread([this, arrays = std::move(arrays)] {
            for (std::size_t i = 0; i < arrays.size(); ++i) {
                if (arrays[i] == nullptr) continue;
                DecodePngFromMemory(arrays[i]->data, static_cast<unsigned>(arrays[i]->size), &m_pictures[i]);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the pictures stay empty and are decoded where they are registered.
    }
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
