#pragma once
// The end-of-shift screen on the demo till, for a cashier with the rights
// of the end of shift.
#include "TillFormFixture.h"

#include "closing/forms/frm_EOSClose.h"

namespace closingforms {

class EosFormFixture : public TillFormFixture<TfrmEOSClose> {
protected:
    QString Rights() const override { return S("POSLGI POSEOS POSEND"); }
    TfrmEOSClose &Make() {
        form = std::make_unique<TfrmEOSClose>(*context);
        return *form;
    }
};

} // namespace closingforms
