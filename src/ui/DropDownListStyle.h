#pragma once

#include <QProxyStyle>

// The application's style, except that a combo box's list always drops below the box. The
// other placement (the current row laid over the box) makes Qt measure every row of the list
// before it opens, which a list of many thousand rows cannot afford.
class DropDownListStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit DropDownListStyle(QObject* parent = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
