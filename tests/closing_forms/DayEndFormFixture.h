#pragma once
// The day-end screen on the demo till: the till's context it is made with
// and the screen itself, gone before the till is.
#include "ClosingFormsFixture.h"

#include "closing/forms/frm_EODClose.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "shell/dm_FBackend.h"

#include <memory>

namespace closingforms {

class DayEndFormFixture : public ClosingFormsFixture {
protected:
    void SetUp() override {
        ClosingFormsFixture::SetUp();
        context = std::make_unique<TTillContext>(TTillContext{*dmFBackEnd, *SysUtil, SysUtil->Settings, dmDeviceMgR});
    }
    void TearDown() override {
        form.reset();
        context.reset();
        ClosingFormsFixture::TearDown();
    }
    TfrmEODClose &Make(const TDayEndRequest &request = {}) {
        form = std::make_unique<TfrmEODClose>(*context, request);
        return *form;
    }

    std::unique_ptr<TTillContext> context;
    std::unique_ptr<TfrmEODClose> form;
};

} // namespace closingforms
