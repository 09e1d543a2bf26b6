/*
 * Implements the text field and the combo box. The text field keeps the value it was given apart
 * from its formatted text until the user edits it. The combo box maps between shown texts and
 * stored codes when its list is fixed.
 */
#include "reporter/page/ReportFields.h"

namespace tolmar::reporter {

CReportEdit::CReportEdit(ControlDefinition definition, int windowId, PageRect rect)
    : CReportItem(std::move(definition), windowId, rect), m_format(m_definition.displayFormat) {
  m_shown = m_definition.context;
  m_value = m_definition.context;
}

void CReportEdit::SetShownText(const QString& text) {
  // Writing back identical text does not count as an edit, so the unformatted value survives.
  if (text == m_shown) return;
  m_shown = text;
  m_changedByUser = true;
}

QString CReportEdit::GetValue() const {
  if (!m_changedByUser) return m_value;
  return m_format.Strip(m_shown);
}

void CReportEdit::SetValue(const QString& value) {
  m_value = value.isEmpty() ? m_definition.context : value;
  m_shown = m_format.Apply(m_value);
  m_changedByUser = false;
}

CReportCombox::CReportCombox(ControlDefinition definition, int windowId, PageRect rect)
    : CReportItem(std::move(definition), windowId, rect), m_texts(m_definition.dataTexts) {
  m_editText = m_definition.context;
}

void CReportCombox::SetListTexts(const QStringList& texts) {
  if (HasFixedList()) return;
  m_texts = texts;
}

void CReportCombox::Select(int index) {
  if (index < 0 || index >= m_texts.size()) {
    m_selected = -1;
    return;
  }
  m_selected = index;
  m_editText = m_texts[index];
}

void CReportCombox::SetEditText(const QString& text) {
  m_editText = text;
  m_selected = -1;
}

QString CReportCombox::GetValue() const {
  if (!HasFixedList()) return m_editText;
  const QStringList& codes = m_definition.dataCodes;
  if (m_selected >= 0 && m_selected < codes.size()) return codes[m_selected];
  // Typed text that matches a list entry still yields its code. For example, texts {left, right}
  // with codes {L, R} and typed "right" give "R"; unmatched text is returned as typed.
  const qsizetype shown = m_texts.indexOf(m_editText);
  return shown >= 0 && shown < codes.size() ? codes[shown] : m_editText;
}

void CReportCombox::SetValue(const QString& value) {
  if (!HasFixedList()) {
    m_editText = value;
    m_selected = -1;
    return;
  }
  // A value not among the codes is shown as typed text, with nothing selected.
  const qsizetype index = m_definition.dataCodes.indexOf(value);
  if (index >= 0) {
    Select(static_cast<int>(index));
  } else {
    m_editText = value;
    m_selected = -1;
  }
}

}  // namespace tolmar::reporter
