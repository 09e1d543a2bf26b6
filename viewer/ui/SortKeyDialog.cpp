/*
 * Edits which image keys sort or group the images, and in what order. Keys with position 0 start
 * in the left list; the others go to the right, ordered by position. For sorting, the sign of the
 * position gives the direction. Every item stores its key id, bare name and direction in item-data
 * roles, so the shown text can change without losing them. Double-clicks move items across, and
 * ApplyTo reads the right-hand list top to bottom. The Save button sets a flag and accepts.
 */
#include "viewer/ui/SortKeyDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "suite/SuiteStrings.h"

namespace tolmar::viewer {
namespace {

// Item data roles: the key id, the bare key name, and for sorting whether the key is ascending.
constexpr int kIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kAscendingRole = Qt::UserRole + 2;

}  // namespace

SortKeyDialog::SortKeyDialog(Kind kind, const QString& title, const SortKeyList& keys,
                             QWidget* parent)
    : QDialog(parent), m_kind(kind) {
  setWindowTitle(title);
  // The numeric object name lets code find the dialog by name.
  setObjectName(QStringLiteral("236"));
  m_unused = new QListWidget(this);
  m_chosen = new QListWidget(this);
  std::vector<const SortKey*> chosen;
  for (const SortKey& key : keys.Keys()) {
    const int position = kind == Kind::Sort ? key.sortPosition : key.groupPosition;
    // Position 0 means the key is not in use for this kind.
    if (position == 0) {
      auto* item = new QListWidgetItem(QString::fromStdString(key.name), m_unused);
      item->setData(kIdRole, key.id);
      item->setData(kNameRole, QString::fromStdString(key.name));
    } else {
      chosen.push_back(&key);
    }
  }
  // Sort positions carry the direction in their sign, so they are ordered by absolute value:
  // positions 2, -1 and 3 give -1 (descending), 2, 3.
  std::sort(chosen.begin(), chosen.end(), [kind](const SortKey* a, const SortKey* b) {
    return kind == Kind::Sort ? std::abs(a->sortPosition) < std::abs(b->sortPosition)
                              : a->groupPosition < b->groupPosition;
  });
  for (const SortKey* key : chosen)
    AddChosen(key->id, QString::fromStdString(key->name), key->sortPosition >= 0);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("未选项目:"), this), 0, 0);
  // The sort rows show the order, then the key's name.
  layout->addWidget(new QLabel(kind == Kind::Sort
                                   ? QStringLiteral("已选项目:    %1 / %2")
                                         .arg(suite::PictoriumStrings().Text(203),
                                              suite::PictoriumStrings().Text(201))
                                   : QStringLiteral("已选项目:"),
                               this),
                    0, 1);
  layout->addWidget(m_unused, 1, 0);
  layout->addWidget(m_chosen, 1, 1);
  // Only sorting has a direction, so only the sort kind gets the ascending/descending button.
  if (kind == Kind::Sort) {
    auto* order = new QPushButton(suite::PictoriumStrings().Text(379) + QStringLiteral("/") +
                                      suite::PictoriumStrings().Text(381),
                                  this);
    connect(order, &QPushButton::clicked, this, &SortKeyDialog::ToggleOrder);
    layout->addWidget(order, 2, 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QPushButton* save = buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::ApplyRole);
  save->setObjectName(QStringLiteral("Save"));
  connect(save, &QPushButton::clicked, this, [this] {
    // The flag is set before accept(), so exec() returns Accepted and the caller applies the keys
    // before saving.
    m_saveRequested = true;
    accept();
  });
  layout->addWidget(buttons, 3, 0, 1, 2);
  connect(m_unused, &QListWidget::itemDoubleClicked, this, &SortKeyDialog::MoveToChosen);
  connect(m_chosen, &QListWidget::itemDoubleClicked, this, &SortKeyDialog::MoveToUnused);
}

void SortKeyDialog::AddChosen(int32_t id, const QString& name, bool ascending) {
  auto* item = new QListWidgetItem(m_chosen);
  item->setData(kIdRole, id);
  item->setData(kNameRole, name);
  item->setData(kAscendingRole, ascending);
  // Sort rows show the direction text before the name. Group rows show the name alone.
  const QString order = m_kind == Kind::Sort
                            ? suite::PictoriumStrings().Text(ascending ? 379 : 381) + "  "
                            : QString();
  item->setText(order + name);
}

void SortKeyDialog::MoveToChosen(QListWidgetItem* item) {
  // A moved key is appended at the end of the right list as ascending. Deleting the item also
  // removes it from the left list.
  AddChosen(item->data(kIdRole).toInt(), item->data(kNameRole).toString(), true);
  delete item;
}

void SortKeyDialog::MoveToUnused(QListWidgetItem* item) {
  // The key goes to the end of the left list; its direction is dropped.
  auto* back = new QListWidgetItem(item->data(kNameRole).toString(), m_unused);
  back->setData(kIdRole, item->data(kIdRole));
  back->setData(kNameRole, item->data(kNameRole));
  delete item;
}

void SortKeyDialog::ToggleOrder() {
  QListWidgetItem* item = m_chosen->currentItem();
  // Without a current right-hand row the button does nothing.
  if (!item) return;
  const bool ascending = !item->data(kAscendingRole).toBool();
  item->setData(kAscendingRole, ascending);
  item->setText(suite::PictoriumStrings().Text(ascending ? 379 : 381) + "  " +
                item->data(kNameRole).toString());
}

void SortKeyDialog::ApplyTo(SortKeyList& keys) const {
  if (m_kind == Kind::Sort) {
    // Each row pairs a key id with its direction, in list order, so the position of a key follows
    // its row.
    std::vector<std::pair<int32_t, bool>> rows;
    for (int i = 0; i < m_chosen->count(); ++i) {
      rows.emplace_back(m_chosen->item(i)->data(kIdRole).toInt(),
                        m_chosen->item(i)->data(kAscendingRole).toBool());
    }
    keys.SetSortOrder(rows);
  } else {
    std::vector<int32_t> ids;
    for (int i = 0; i < m_chosen->count(); ++i)
      ids.push_back(m_chosen->item(i)->data(kIdRole).toInt());
    keys.SetGroupOrder(ids);
  }
}

}  // namespace tolmar::viewer
