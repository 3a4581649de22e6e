// A resource manager on the headless backend's software device, made and destroyed around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/render/IMResourceManager.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_backend = &platform::UseHeadless();
        platform::SoftwareDeviceControl::Reset();
        IMResourceManager::Create(nullptr, false);
        m_rm = IMResourceManager::s_instance;
        ASSERT_NE(m_rm, nullptr);
    }
    void TearDown() override
    {
        IMResourceManager::Destroy();
        EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), 0);
        EXPECT_EQ(platform::SoftwareDeviceControl::LiveDevices(), 0);
        platform::SoftwareDeviceControl::Reset();
    }

    // Level 0 of the device texture, as locked.
    std::vector<std::uint8_t> DeviceBytes(int handle)
    {
        std::vector<std::uint8_t> bytes;
        m_rm->ProcessTexture(handle, [&](unsigned char* bits, int pitch, int) {
            bytes.assign(bits, bits + static_cast<std::size_t>(pitch) * SurfaceHeight(handle));
        });
        return bytes;
    }

    // The system-memory copy, read texel by texel.
    std::vector<std::uint32_t> CopyTexels(int handle)
    {
        std::vector<std::uint32_t> texels;
        const int width = m_rm->GetPitch(handle) / 4;
        D3DCOLOR t = 0;
        for (int y = 0; m_rm->ReadTexel(handle, 0, y, &t); ++y) {
            for (int x = 0; x < width; ++x) {
                m_rm->ReadTexel(handle, x, y, &t);
                texels.push_back(t);
            }
        }
        return texels;
    }

    std::vector<std::uint32_t> DeviceTexels(int handle)
    {
        const auto bytes = DeviceBytes(handle);
        std::vector<std::uint32_t> texels(bytes.size() / 4);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            texels[i] = (std::uint32_t{bytes[i * 4 + 3]} << 24) | (std::uint32_t{bytes[i * 4 + 2]} << 16) |
                        (std::uint32_t{bytes[i * 4 + 1]} << 8) | bytes[i * 4];
        }
        return texels;
    }

    int SurfaceHeight(int handle)
    {
        int rows = 0;
        D3DCOLOR t = 0;
        while (m_rm->ReadTexel(handle, 0, rows, &t)) ++rows;
        return rows;
    }

    platform::HeadlessBackend* m_backend = nullptr;
    IMResourceManager* m_rm = nullptr;
};
