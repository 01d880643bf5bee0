#pragma once
#include <QString>

class QWidget;

namespace qx {

// For a text box or combo box whose text is empty after trimming: tells the
// user that `caption` must be filled (code "ZEMKI") and returns false.
// Any other control, or one with text, passes.
bool CheckRequired(const QWidget *control, const QString &caption);

} // namespace qx
