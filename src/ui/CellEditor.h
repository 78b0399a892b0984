// CellEditor: the small editor without title bar that the grid opens over a cell.
//
// A modal QDialog named "CellEditor" holding one editor widget named "edtCell", chosen by the
// field's type: a text box limited to the field's width (character), a box accepting a whole
// number (numeric without decimals), a box accepting digits, a point and the field's decimals
// (numeric with decimals), a date editor "dd-MM-yyyy" (date) or a ".T."/".F." list (logical).
// Enter hands the value to the store callback and closes the editor when it returns true;
// Escape closes it and changes nothing. Created on the stack for one edit. Memo fields are not
// edited here (the grid asks for them with the input box). A text is shown and taken in the
// table's code page; a character that code page cannot hold is refused (the refuse callback
// gets the engine's failure for it) and the editor stays open.
#pragma once

#include <QDialog>
#include <functional>

#include "xbase/area/Workspace.h"
#include "xbase/base/Value.h"

namespace ui {

class CellEditor : public QDialog {
 public:
  // Returns false to keep the editor open (the value was refused).
  using Store = std::function<bool(const xbase::Value&)>;
  using Refuse = std::function<void(const xbase::Failure&)>;

  // page: the table's code page (null: Windows-1252). REQUIRES: field.type is not 'M'.
  CellEditor(const xbase::FieldInfo& field, const xbase::Value& current, Store store,
             QWidget* parent, const xbase::TableCodePage* page = nullptr, Refuse refuse = {});

  // The editor's value as a value of the field's type. Raises the refusal
  // (Subcode::NotInCodePage) of a character the table's code page cannot hold.
  xbase::Value value() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tryStore();

  xbase::FieldInfo field_;
  Store store_;
  const xbase::TableCodePage* page_;
  Refuse refuse_;
  QWidget* editor_ = nullptr;
};

}  // namespace ui
