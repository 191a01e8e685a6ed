#pragma once
// A screen of the closing on the demo till: the till's context it is made
// with and the screen itself, gone before the till is.
#include "ClosingFormsFixture.h"

#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "shell/dm_FBackend.h"

#include <memory>

namespace closingforms {

template <typename Form>
class TillFormFixture : public ClosingFormsFixture {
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

    std::unique_ptr<TTillContext> context;
    std::unique_ptr<Form> form;
};

} // namespace closingforms
