// A leaf control whose every signal is recorded, for tests of the control tree.
#pragma once

#include <string>
#include <vector>

#include <boost/bind/bind.hpp>

#include "framework/dialogs/IMDialogBase.h"

namespace testing_support {

struct Emission {
    std::string signal;
    UINT message;
    IMControl* sender;
    WPARAM wParam;
};

class ProbeControl : public IMViewControl<IMEmptyView> {
public:
    using IMControl::m_onDoubleClick;
    using IMControl::m_onIdle;
    using IMControl::m_onKeyUp;
    using IMControl::m_onPaint;

    explicit ProbeControl(IMDialog* parent = nullptr, int layer = 0, RECT rect = RECT{0, 0, 10, 10})
        : IMViewControl<IMEmptyView>(parent, layer)
    {
        SetRect(rect);
    }

    // Connects a recorder to all 19 signals.
    void RecordAll(std::vector<Emission>& log)
    {
        using namespace boost::placeholders;
        auto rec = [&log](const char* name) {
            return [&log, name](const IMEvent& e) -> long {
                log.push_back(Emission{name, e.message, e.sender, 0});
                return 0;
            };
        };
        auto recMouse = [&log](const char* name) {
            return [&log, name](const IMMouseEvent& e) -> long {
                log.push_back(Emission{name, e.message, e.sender, e.wParam});
                return 0;
            };
        };
        auto recKey = [&log](const char* name) {
            return [&log, name](const IMKeyboardEvent& e) -> long {
                log.push_back(Emission{name, e.message, e.sender, e.wParam});
                return 0;
            };
        };
        m_onPaint.connect(rec("paint"));
        ConnectClose(rec("close"));
        m_onIdle.connect(rec("idle"));
        ConnectDisable(rec("disable"));
        ConnectEnable(rec("enable"));
        ConnectHide(rec("hide"));
        ConnectShow(rec("show"));
        ConnectDirty(rec("dirty"));
        ConnectSetFocus(rec("setfocus"));
        ConnectKillFocus(rec("killfocus"));
        ConnectMouseMove(recMouse("move"));
        ConnectMouseButton(recMouse("button"));
        ConnectClick(recMouse("click"));
        ConnectMouseEnter(recMouse("enter"));
        ConnectMouseLeave(recMouse("leave"));
        m_onDoubleClick.connect(recMouse("dblclk"));
        ConnectKey(recKey("key"));
        ConnectKeyDown(recKey("keydown"));
        m_onKeyUp.connect(recKey("keyup"));
    }
};

inline std::vector<std::string> Names(const std::vector<Emission>& log)
{
    std::vector<std::string> out;
    for (const auto& e : log) out.push_back(e.signal);
    return out;
}

}  // namespace testing_support
