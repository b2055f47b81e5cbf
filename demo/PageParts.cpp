/*
 * Builds the common frame of a page: a parentless widget with a bold plain-text title, a middle
 * row whose first item is a read-only description, and a bottom row that starts with a stretch.
 * MakePage hands back the pointers in a TPageParts, and AddButton appends to that bottom row, so
 * buttons gather at the right.
 */
#include "PageParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quillmar::demo {

TPageParts MakePage(const char* Name, const QString& Title) {
  TPageParts parts;
  // Created without a parent; it takes one when a tab widget adds it as a page.
  parts.Page = new QWidget;
  parts.Page->setObjectName(QString::fromLatin1(Name));
  // Drops the first three characters, the "tab" prefix of the name.
  const QString area = parts.Page->objectName().mid(3);  // "tabWelcome" -> "Welcome"
  auto* layout = new QVBoxLayout(parts.Page);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(4);

  auto* title = new QLabel(Title, parts.Page);
  title->setObjectName(QStringLiteral("lbl") + area);
  // Plain text, so the title is never read as markup.
  title->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setFixedHeight(19);
  layout->addWidget(title);

  parts.Middle = new QHBoxLayout;
  parts.Description = new QTextEdit(parts.Page);
  parts.Description->setObjectName(QStringLiteral("rtf") + area);
  parts.Description->setReadOnly(true);
  parts.Middle->addWidget(parts.Description, 1);
  layout->addLayout(parts.Middle, 1);

  parts.Bottom = new QHBoxLayout;
  // The stretch comes first, so widgets appended later sit at the right and widgets inserted at
  // index 0 sit at the left.
  parts.Bottom->addStretch(1);
  layout->addLayout(parts.Bottom);
  return parts;
}

QPushButton* AddButton(const TPageParts& Parts, const char* Name, const QString& Caption) {
  auto* button = new QPushButton(Caption, Parts.Page);
  button->setObjectName(QString::fromLatin1(Name));
  Parts.Bottom->addWidget(button);
  return button;
}

}  // namespace quillmar::demo
