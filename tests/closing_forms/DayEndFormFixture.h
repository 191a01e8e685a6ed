#pragma once
// The day-end screen on the demo till.
#include "TillFormFixture.h"

#include "closing/forms/frm_EODClose.h"

namespace closingforms {

class DayEndFormFixture : public TillFormFixture<TfrmEODClose> {
protected:
    TfrmEODClose &Make(const TDayEndRequest &request = {}) {
        form = std::make_unique<TfrmEODClose>(*context, request);
        return *form;
    }
};

} // namespace closingforms
