#pragma once
// The POS tools over the main menu. Each returns when its dialog closes; a
// user without the right POSTOL is refused before any dialog opens.
#include <QString>

class QWidget;
struct TTillContext;

// Items 1 to 4: the closing data tool in mode 1 to 4, captioned as the item.
void RunClosingDataTool(const TTillContext &till, QWidget *parent, int mode, const QString &caption);
// Item 5: the access code, then the counter detail.
void RunCounterDetailTool(const TTillContext &till, QWidget *parent);
// Item 6: the sales payment patch, captioned as the item.
void RunSalesPaymentPatch(const TTillContext &till, QWidget *parent, const QString &caption);
// Item 7: the query patch.
void RunQueryPatch(const TTillContext &till, QWidget *parent);
// Item 1 to 7 as above; 0 the touch tools menu, which offers them all.
void RunPosTool(const TTillContext &till, QWidget *parent, int item, const QString &caption);
