#pragma once

class QCoreApplication;

namespace qx {

// Qt's own Korean texts for its standard dialogs and buttons ("확인",
// "취소", the file dialog), as a Korean clerk expects them. False when the
// translation file is not installed; the dialogs then stay in English.
bool installKoreanDialogTexts(QCoreApplication &app);

} // namespace qx
