#pragma once
#include <QDialog>

#include "orders/OrderNotes.h"
#include "platform/Controls.h"

class W_Main;

// The "New Note" dialog an order opens before it sends the job: order
// reference, shipping address (kept as the default when asked) and a note.
// One at a time: instance() returns the open one or builds a new one, which
// fills its shipping fields from the default address file. OK and Cancel
// hand the result back through the main window's InputReturned,
// orderReftext and noteMode and close the dialog; Escape and any other way
// of closing it count as Cancel.
class Window_Notes : public QDialog {
  Q_OBJECT
 public:
  static Window_Notes& instance();
  static Window_Notes* existing();
  ~Window_Notes() override;

  // Runs the dialog window-modal in its own event loop until OK or Cancel.
  void ShowModal();

  PushButton* PushButton_Cancel = nullptr;
  PushButton* PushButton_OK = nullptr;
  TextArea* TextArea_Note = nullptr;
  Label* Label1 = nullptr;
  TextField* TextField_OrderRef = nullptr;
  Label* Label2 = nullptr;
  Label* Delivery_Name = nullptr;
  TextField* TextField_ShipName = nullptr;
  Label* Delivery_Name1 = nullptr;
  Label* Delivery_Name2 = nullptr;
  TextField* TextField_Address1 = nullptr;
  TextField* TextField_Address2 = nullptr;
  Label* Delivery_Name3 = nullptr;
  TextField* TextField_City = nullptr;
  TextField* TextField_State = nullptr;
  Label* Delivery_Name4 = nullptr;
  Label* Delivery_Name5 = nullptr;
  Label* Delivery_Name6 = nullptr;
  TextField* TextField_ZIP = nullptr;
  CheckBox* CheckBox_Address = nullptr;
  Label* Delivery_Name7 = nullptr;
  TextField* TextField_Phone = nullptr;
  Label* Delivery_Def = nullptr;

  void PushButton_Cancel_Action();
  void PushButton_OK_Action();
  void TextArea_Note_TextChange();
  void TextArea_Note_Open();
  void Label1_Open();
  void Label2_Open();
  void Event_Open();
  void SaveDefaultAddress();
  void LoadDefaultAddress();

  // The seven shipping fields as they stand.
  ordernotes::Shipping shipping() const;
  // The default address file: "DefaultAddress" in PVXapp.
  static QString defaultAddressPath();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit Window_Notes(W_Main* main);
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void finish();

  W_Main* m_main = nullptr;
  bool m_finished = false;
  static Window_Notes* s_instance;
};
