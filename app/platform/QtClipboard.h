#pragma once

#include "platform/KvPlatform.h"

// The system clipboard (text only).
class QtClipboard : public IClipboard {
public:
    void setText(const QString &text) override;
    QString text() override;
};
