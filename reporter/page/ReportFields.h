#pragma once

#include <QStringList>

#include "reporter/format/DisplayFormat.h"
#include "reporter/page/CReportItem.h"

namespace tolmar::reporter {

// A text field. It shows its value through its display format; as long as
// the user has not changed what it shows, its value is the one it was given,
// so the formatting never finds its way back into the report ("%d" does not
// turn 12.5 into 12, "%s cm" does not gain a " cm" at every focus change).
class CReportEdit : public CReportItem {
 public:
  CReportEdit(ControlDefinition definition, int windowId, PageRect rect);

  bool IsMultiLine() const { return (m_definition.style & ControlStyle::kMultiLine) != 0; }
  bool IsReadOnly() const { return (m_definition.style & ControlStyle::kReadOnly) != 0; }
  const DisplayFormat& Format() const { return m_format; }

  // What the field shows.
  const QString& ShownText() const { return m_shown; }
  // The user changed what the field shows.
  void SetShownText(const QString& text);
  bool ChangedByUser() const { return m_changedByUser; }

  // The value given, or what the user made of it (the format's own text
  // around the value taken off again).
  QString GetValue() const override;
  // An empty value is the field's own text (its context); then formatted.
  void SetValue(const QString& value) override;

 private:
  DisplayFormat m_format;
  QString m_value;
  QString m_shown;
  bool m_changedByUser = false;
};

// A drop-down list with an editable field. With a fixed list (`data`) it shows
// the texts and gives the codes.
class CReportCombox : public CReportItem {
 public:
  CReportCombox(ControlDefinition definition, int windowId, PageRect rect);

  bool HasFixedList() const { return m_definition.hasDataList; }
  // The texts the list offers (the fixed list, or what a term table filled in).
  const QStringList& Texts() const { return m_texts; }
  // Fills a list without `data` (from its column's term table).
  void SetListTexts(const QStringList& texts);

  int SelectedIndex() const { return m_selected; }
  const QString& EditText() const { return m_editText; }
  // The user picked an entry of the list.
  void Select(int index);
  // The user typed into the field (nothing is selected then).
  void SetEditText(const QString& text);

  QString GetValue() const override;
  void SetValue(const QString& value) override;

 private:
  QStringList m_texts;
  int m_selected = -1;
  QString m_editText;
};

}  // namespace tolmar::reporter
