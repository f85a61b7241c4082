/*
 * Edits the macros of the assignment dialog on working copies: `copies_` holds the configuration's
 * macros, shown by name in the editable combo, and the current macro's events live in `rows_`,
 * mirrored row for row in the `actions_` table. Before another macro is shown, the page is written
 * back into its copy by `StorePageToMacro`, and `TakeMacrosForApply` hands the copies back for
 * storing. Recording installs three application hooks that feed `recorder_`, which calls back into
 * `AddRecorded`. `guard_` mutes `OnComboSelection` while the code itself changes the combo, and
 * `discards_` lets a method that waited on a prompt tell whether `Discard` emptied the page
 * meanwhile. A row is edited through one floating editor held in `edit_`.
 */
#include "ui/assign/macro_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <algorithm>
#include <mutex>

#include "model/key_map.h"
#include "ui/assign/macro_editing.h"
#include "ui/prompts.h"
#include "ui/skin/placement.h"
#include "ui/skin/png_button.h"

namespace mvk {
namespace {

// Skin file section under which every button and control of the page is placed.
constexpr std::u16string_view kSection = u"BUTTONINFO";
// Width given to each of the three table columns.
constexpr int kColumnWidth = 170;
constexpr double kButtonTextPoints = 10.8;
constexpr const char* kPressText = "\u2193";
constexpr const char* kReleaseText = "  \u2191";
// Only a text key: the settings value name is the language text looked up by this key, not the key
// itself.
constexpr std::string_view kRecordDelaysValueKey = "MACRO_ACTION_RECORD_DELAY";
constexpr std::string_view kProfilesKey = "PROFILES";

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Release shows the release mark; any other action value shows the press mark.
QString ActionText(uint16_t action) {
  return QString::fromUtf8(action == kMacroRelease ? kReleaseText : kPressText);
}

// Only these three buttons have codes; any other button gives 0, which `RecordMouse` takes as not
// recordable.
KeyCode MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 0x171;
    case Qt::RightButton: return 0x172;
    case Qt::MiddleButton: return 0x173;
    default: return 0;
  }
}

// Builds the Windows-style key message the recorder works on from the native scan code, the Qt
// key, the release flag and auto-repeat.
WindowsKeyMessage MessageOf(const QKeyEvent& key) {
  return TranslateKeyEvent(key.nativeScanCode(), key.key(), key.type() == QEvent::KeyRelease,
                           key.isAutoRepeat());
}

// The key hooks handle only key presses and releases sent to widgets, so other objects and event
// types pass on untouched.
bool IsKeyEventForWidget(QObject* watched, QEvent* event) {
  return watched->isWidgetType() &&
         (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease);
}

}  // namespace

// The dialog is the QObject parent, so the page dies with it, while the controls are children of
// the dialog itself. The recorder and the three hooks call back into this page; `MakeControls`
// must run before `ConnectControls`, which needs the control pointers.
CMacroPage::CMacroPage(QWidget& dialog, AssignContext& context, std::function<void()> markChanged)
    : QObject(&dialog),
      context_(context),
      markChanged_(std::move(markChanged)),
      recorder_([this](const MacroEvent& event) { AddRecorded(event); }),
      keyHook_([this](QObject* watched, QEvent* event) { return RecordKey(watched, event); }),
      windowsKeyHook_(
          [this](QObject* watched, QEvent* event) { return RecordWindowsKey(watched, event); }),
      mouseHook_([this](QObject* watched, QEvent* event) { return RecordMouse(watched, event); }) {
  MakeControls(dialog);
  ConnectControls();
}

// Takes the hooks out so no event reaches a destroyed page.
CMacroPage::~CMacroPage() { RemoveRecordingHooks(); }

// Each control gets an object name equal to its skin key in `PlaceControls`.
void CMacroPage::MakeControls(QWidget& dialog) {
  const auto named = [](QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  nameLabel_ = static_cast<QLabel*>(named(new QLabel(&dialog), "MARCO_NAME_SETTING"));
  combo_ = static_cast<QComboBox*>(named(new QComboBox(&dialog), "FUNC_MACRO_LIST"));
  // Editable with NoInsert: typing renames the current macro through `OnComboTextEdited` instead
  // of adding an item, and the length limit matches the cut made there.
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->lineEdit()->setMaxLength(static_cast<int>(kMaxMacroNameLength));
  addButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_ADD"));
  deleteButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_DELETE"));
  // Three columns: key, press or release, and delay in ms, as headed in `ApplyTexts`.
  actions_ = static_cast<QTableWidget*>(named(new QTableWidget(0, 3, &dialog), "FUNC_MACRO_LIST2"));
  actions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  actions_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The table's own editing is off; cells are edited with the editors made in `BeginEdit`.
  actions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  actions_->verticalHeader()->hide();
  for (int column = 0; column < 3; ++column) actions_->setColumnWidth(column, kColumnWidth);
  // The filter on the viewport lets `eventFilter` see presses on the table before it selects.
  actions_->viewport()->installEventFilter(this);
  recordButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_RECORD"));
  recordButton_->SetText(true, kButtonTextPoints, QStringLiteral("Arial Unicode MS"),
                         kLanguageTextColours);
  deleteActionButton_ =
      static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_DELETE2"));
  clearButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_CLEAR"));
  topButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_UP_TOP"));
  upButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_UP"));
  downButton_ = static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_DOWN"));
  bottomButton_ =
      static_cast<CPngButton*>(named(new CPngButton(&dialog), "FUNC_MACRO_DOWN_BOTTOM"));
  recordDelaysBox_ =
      static_cast<QCheckBox*>(named(new QCheckBox(&dialog), "FUNC_MACRO_RECORD_DELAY"));
  recordDelaysLabel_ =
      static_cast<QLabel*>(named(new QLabel(&dialog), "FUNC_MACRO_RECORD_DELAY2"));
  loopCountLabel_ = static_cast<QLabel*>(named(new QLabel(&dialog), "FUNC_MACRO_CYCLES_PROMPT"));
  loopCountBox_ = static_cast<QLineEdit*>(named(new QLineEdit(&dialog), "FUNC_MACRO_CYCLES"));
}

void CMacroPage::ConnectControls() {
  connect(combo_, &QComboBox::currentIndexChanged, this, &CMacroPage::OnComboSelection);
  connect(combo_->lineEdit(), &QLineEdit::textEdited, this, &CMacroPage::OnComboTextEdited);
  connect(addButton_, &CPngButton::clicked, this, &CMacroPage::AddMacro);
  connect(deleteButton_, &CPngButton::clicked, this, &CMacroPage::DeleteMacro);
  connect(recordButton_, &CPngButton::clicked, this, &CMacroPage::ToggleRecording);
  connect(deleteActionButton_, &CPngButton::clicked, this, &CMacroPage::DeleteAction);
  connect(clearButton_, &CPngButton::clicked, this, &CMacroPage::ClearActions);
  // `MoveAction` reads 0 to 3 as top, up, down and bottom.
  connect(topButton_, &CPngButton::clicked, this, [this] { MoveAction(0); });
  connect(upButton_, &CPngButton::clicked, this, [this] { MoveAction(1); });
  connect(downButton_, &CPngButton::clicked, this, [this] { MoveAction(2); });
  connect(bottomButton_, &CPngButton::clicked, this, [this] { MoveAction(3); });
  connect(recordDelaysBox_, &QCheckBox::clicked, this, &CMacroPage::OnRecordDelaysClicked);
  connect(loopCountBox_, &QLineEdit::textEdited, this, &CMacroPage::OnLoopCountEdited);
}

// Buttons get skin positions and their images from `macroSet`; the other controls only get
// positions.
void CMacroPage::PlaceControls(const SkinStateImages& macroSet) {
  const std::pair<CPngButton*, std::u16string_view> buttons[] = {
      {addButton_, u"FUNC_MACRO_ADD"},              {deleteButton_, u"FUNC_MACRO_DELETE"},
      {recordButton_, u"FUNC_MACRO_RECORD"},        {deleteActionButton_, u"FUNC_MACRO_DELETE2"},
      {clearButton_, u"FUNC_MACRO_CLEAR"},          {topButton_, u"FUNC_MACRO_UP_TOP"},
      {upButton_, u"FUNC_MACRO_UP"},                {downButton_, u"FUNC_MACRO_DOWN"},
      {bottomButton_, u"FUNC_MACRO_DOWN_BOTTOM"},
  };
  for (const auto& [button, key] : buttons) {
    PlaceSkinButton(*button, context_.skinFile, kSection, key, macroSet);
  }
  const std::pair<QWidget*, std::u16string_view> controls[] = {
      {nameLabel_, u"MARCO_NAME_SETTING"},          {combo_, u"FUNC_MACRO_LIST"},
      {actions_, u"FUNC_MACRO_LIST2"},              {recordDelaysBox_, u"FUNC_MACRO_RECORD_DELAY"},
      {recordDelaysLabel_, u"FUNC_MACRO_RECORD_DELAY2"},
      {loopCountLabel_, u"FUNC_MACRO_CYCLES_PROMPT"},  {loopCountBox_, u"FUNC_MACRO_CYCLES"},
  };
  for (const auto& [control, key] : controls) PlaceControl(*control, context_.skinFile, kSection, key);
}

std::u16string CMacroPage::Text(std::string_view key) const {
  return context_.text(key, languageIndex_);
}

// The language index is kept for every later `Text` call; the record button shows the stop text
// while recording is on.
void CMacroPage::ApplyTexts(int languageIndex) {
  languageIndex_ = languageIndex;
  nameLabel_->setText(Q(Text("MACRO_NAME_SETTING")));
  loopCountLabel_->setText(Q(Text("MACRO_CYCLES")));
  recordDelaysLabel_->setText(Q(Text("RECORD_DELAY")));
  recordButton_->setText(Q(Text(recording_ ? "MACRO_ACTION_STOP_RECORD" : "A_RECORD")));
  actions_->setHorizontalHeaderLabels({Q(Text("MACRO_KEYS_TISHI")), Q(Text("MACRO_ACTION_TISHI")),
                                       Q(Text("MACRO_DELAY_MS"))});
  deleteActionButton_->setToolTip(Q(Text("A_DELETE")));
  clearButton_->setToolTip(Q(Text("A_CLEAR")));
  topButton_->setToolTip(Q(Text("A_TOP")));
  upButton_->setToolTip(Q(Text("A_UP")));
  downButton_->setToolTip(Q(Text("A_DOWN")));
  bottomButton_->setToolTip(Q(Text("A_BOTTOM")));
}

void CMacroPage::SetVisible(bool visible) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           nameLabel_, combo_, addButton_, deleteButton_, actions_, recordButton_,
           deleteActionButton_, clearButton_, topButton_, upButton_, downButton_, bottomButton_,
           recordDelaysBox_, recordDelaysLabel_, loopCountLabel_, loopCountBox_}) {
    control->setVisible(visible);
  }
}

// Resets the page for a new opening: not recording, loop count 1. The record-delays setting is
// read, normalised and written back as "1" or "0", so afterwards it holds only one of the two, and
// the box shows it.
void CMacroPage::PrepareForOpening() {
  recording_ = false;
  recordButton_->SetAssigned(false);
  recordButton_->setText(Q(Text("A_RECORD")));
  loopCountBox_->setText("1");
  const QString valueName = Q(Text(kRecordDelaysValueKey));
  recordDelays_ = NormalisedRecordDelays(
      context_.settings.GetText(kProfilesKey, valueName.toStdString()));
  context_.settings.SetText(kProfilesKey, valueName.toStdString(), recordDelays_ == 1 ? u"1" : u"0");
  recordDelaysBox_->setChecked(recordDelays_ == 1);
}

// With `keepCurrent` false both the combo and the copies start empty; with true neither is cleared
// before the working macros are appended, and the shown rows are kept. The configuration lock is
// held only while the macros are read, and `guard_` keeps `OnComboSelection` from reacting to the
// fill.
void CMacroPage::FillMacroCombo(bool keepCurrent) {
  guard_ = true;
  if (!keepCurrent) {
    combo_->clear();
    copies_.clear();
  }
  {
    std::lock_guard lock(context_.config.ConfigLock);
    for (MacroRecord copy : context_.config.working.macros) {
      copy.isNew = 0;
      combo_->addItem(Q(copy.Name()));
      copies_.push_back(std::move(copy));
    }
  }
  guard_ = false;
  // `current_` follows whatever index the combo shows after the fill.
  current_ = combo_->currentIndex();
  ShowMacroPage(keepCurrent);
}

// Unless `keepRows` is set, any open edit is dropped and the rows are reloaded from the current
// macro as loading rows. The loop count shows the corrected value when `CorrectedLoopCount` gives
// one, else the stored cycles. Row buttons are enabled only with a current macro.
void CMacroPage::ShowMacroPage(bool keepRows) {
  if (copies_.empty()) current_ = -1;
  if (!keepRows) {
    AbandonEdit();
    rows_.clear();
    actions_->setRowCount(0);
    if (current_ >= 0) {
      const MacroRecord& macro = copies_[static_cast<std::size_t>(current_)];
      SetLoopCountText(CorrectedLoopCount(macro.cycles).value_or(macro.cycles));
      for (const MacroEvent& event : macro.UsedEvents()) AddActionRow(event, false, false, false, true);
    }
  }
  const bool haveMacro = current_ >= 0;
  for (QWidget* control : std::initializer_list<QWidget*>{recordButton_, deleteActionButton_,
                                                          clearButton_, topButton_, upButton_,
                                                          downButton_, bottomButton_}) {
    control->setEnabled(haveMacro);
  }
}

// Writes the page into copy `index`: the loop count cut to its low 8 bits (300 becomes 44), the
// event count, and the rows copied into the fixed event array with the rest zero-filled. An empty
// list or an index out of range changes nothing.
void CMacroPage::StorePageToMacro(int index) {
  if (copies_.empty() || index < 0 || index >= MacroCount()) return;
  MacroRecord& macro = copies_[static_cast<std::size_t>(index)];
  macro.cycles = static_cast<uint8_t>(LoopCount() & 0xFF);
  macro.eventCount = static_cast<uint16_t>(rows_.size());
  std::copy(rows_.begin(), rows_.end(), macro.events.begin());
  std::fill(macro.events.begin() + static_cast<std::ptrdiff_t>(rows_.size()), macro.events.end(),
            MacroEvent{});
}

int CMacroPage::LoopCount() const {
  return ParseLoopCount(loopCountBox_->text().toStdU16String());
}

void CMacroPage::SetLoopCountText(int value) { loopCountBox_->setText(QString::number(value)); }

// Guarded so a selection made by code neither stores the page nor marks the assignment changed.
void CMacroPage::SelectComboItem(int index) {
  guard_ = true;
  combo_->setCurrentIndex(index);
  guard_ = false;
}

// An id not in the list selects the first macro; an empty list leaves no current macro and an
// empty page.
void CMacroPage::SelectMacroById(uint16_t id) {
  const auto found = std::find_if(copies_.begin(), copies_.end(),
                                  [id](const MacroRecord& macro) { return macro.id == id; });
  const int position = found == copies_.end() ? 0 : static_cast<int>(found - copies_.begin());
  current_ = copies_.empty() ? -1 : position;
  if (current_ >= 0) SelectComboItem(current_);
  ShowMacroPage(false);
}

void CMacroPage::SelectFirstMacro() {
  if (copies_.empty()) return;
  SelectComboItem(0);
  current_ = 0;
  ShowMacroPage(false);
}

// The page is stored into the current copy first so unsaved edits go with the list that is
// returned.
MacroList CMacroPage::TakeMacrosForApply() {
  StorePageToMacro(current_);
  for (MacroRecord& macro : copies_) macro.isNew = 0;
  return copies_;
}

// `discards_` is raised first, so a method waiting in a prompt sees `DiscardedSince` true
// afterwards. Recording is stopped through `ToggleRecording`, which also removes the hooks.
void CMacroPage::Discard() {
  ++discards_;
  AbandonEdit();
  if (recording_) ToggleRecording();
  rows_.clear();
  actions_->setRowCount(0);
  guard_ = true;
  combo_->clear();
  guard_ = false;
  copies_.clear();
  current_ = -1;
}

void CMacroPage::ShowFormattedMessage(std::string_view key, int number) {
  // The language text is a printf format with one number; only "%d" is
  // replaced, so that a stray directive in a language file reads as text.
  QString text = Q(Text(key));
  text.replace(QStringLiteral("%d"), QString::number(number));
  // The message is shown over the combo's top-level window.
  context_.prompts.ShowMessage(combo_->window(), text);
}

// An open edit is committed and the rows are stored into the macro that was current before
// `current_` moves, so rows never pass to the wrong macro.
void CMacroPage::OnComboSelection(int index) {
  if (guard_) return;
  EndActionEdit();
  if (current_ >= 0) StorePageToMacro(current_);
  current_ = index;
  ShowMacroPage(false);
  // Another macro for the key is an edit of the assignment.
  markChanged_();
}

// The name is cut to the combo's length limit. With no macros yet, typing creates the first one
// (id 1, one cycle, new) and shows it.
void CMacroPage::OnComboTextEdited(const QString& text) {
  const std::u16string name = text.left(static_cast<qsizetype>(kMaxMacroNameLength)).toStdU16String();
  if (!copies_.empty()) {
    // With macros but none current, typing has nothing to rename.
    if (current_ < 0) return;
    copies_[static_cast<std::size_t>(current_)].SetName(name);
    // The cursor is saved and restored around `setItemText` so typing goes on where it was.
    const int cursor = combo_->lineEdit()->cursorPosition();
    guard_ = true;
    combo_->setItemText(current_, Q(name));
    guard_ = false;
    combo_->lineEdit()->setCursorPosition(cursor);
  } else {
    MacroRecord first;
    first.SetName(name);
    first.cycles = 1;
    first.isNew = 1;
    first.id = 1;
    copies_.push_back(first);
    current_ = 0;
    guard_ = true;
    combo_->insertItem(0, Q(name));
    combo_->setCurrentIndex(0);
    guard_ = false;
    ShowMacroPage(false);
  }
  markChanged_();
}

// At the limit a message names it and nothing changes. The name counter restarts when the list is
// empty, and `NextNameCounter` steps past names already in the combo. When `MakeNewMacro` gives
// nothing, the page is left as it was; otherwise the current page is stored before the new macro
// is appended and selected.
void CMacroPage::AddMacro() {
  if (copies_.size() >= kMaxMacros) {
    ShowFormattedMessage("MACRO_ERR_MAX", static_cast<int>(kMaxMacros));
    return;
  }
  if (copies_.empty()) nameCounter_ = 0;
  std::vector<std::u16string> names;
  for (int i = 0; i < combo_->count(); ++i) names.push_back(combo_->itemText(i).toStdU16String());
  const std::u16string prefix = Text("MACRO_NEW_PREFIX");
  nameCounter_ = NextNameCounter(prefix, nameCounter_, names);
  std::optional<MacroRecord> macro = MakeNewMacro(copies_, NewMacroName(prefix, nameCounter_));
  if (!macro) return;
  EndActionEdit();
  StorePageToMacro(current_);
  copies_.push_back(std::move(*macro));
  guard_ = true;
  combo_->addItem(Q(copies_.back().Name()));
  guard_ = false;
  current_ = MacroCount() - 1;
  SelectComboItem(current_);
  ShowMacroPage(false);
  markChanged_();
}

// `MacroUsedByKeys` decides whether deletion goes ahead and may wait on a question, so the discard
// count is taken before it and checked after; a discarded page has no macro left to erase.
void CMacroPage::DeleteMacro() {
  if (copies_.empty() || current_ < 0) return;
  const uint64_t discards = discards_;
  const bool confirmed = MacroUsedByKeys(
      context_.config, copies_[static_cast<std::size_t>(current_)], context_.questions);
  if (!confirmed || DiscardedSince(discards)) return;
  AbandonEdit();
  const int deleted = current_;
  copies_.erase(copies_.begin() + deleted);
  guard_ = true;
  combo_->removeItem(deleted);
  guard_ = false;
  // The previous macro becomes current, or index 0 when the first was deleted: deleting 0 of 3
  // shows the former second, deleting 2 of 3 shows index 1.
  current_ = copies_.empty() ? -1 : std::max(deleted - 1, 0);
  if (current_ >= 0) SelectComboItem(current_);
  ShowMacroPage(false);
  markChanged_();
}

// When `CorrectedLoopCount` gives a value for the typed count, it replaces the text in the box.
void CMacroPage::OnLoopCountEdited(const QString& text) {
  if (const std::optional<int> corrected = CorrectedLoopCount(ParseLoopCount(text.toStdU16String()))) {
    SetLoopCountText(*corrected);
  }
  markChanged_();
}

// Flips the record-delays flag and writes it to the settings at once, not at Apply.
void CMacroPage::OnRecordDelaysClicked() {
  const uint32_t flag = recordDelays_ == 1 ? 0 : 1;
  const QString valueName = Q(Text(kRecordDelaysValueKey));
  context_.settings.SetText(kProfilesKey, valueName.toStdString(), flag == 1 ? u"1" : u"0");
  recordDelays_ = flag;
  recordDelaysBox_->setChecked(flag == 1);
}

// Selection is single-row, so the first selected row is the only one.
std::optional<std::size_t> CMacroPage::SelectedRow() const {
  const QList<QModelIndex> selected = actions_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(selected.front().row());
}

// Rewrites all three cells of the row from `rows_`, creating any missing items; key and action
// cells take the disabled text colour.
void CMacroPage::ShowRow(std::size_t row) {
  const MacroEvent& event = rows_[row];
  const int r = static_cast<int>(row);
  const KeyTextLookup lookup = [this](std::string_view key) { return Text(key); };
  const QString texts[] = {Q(KeyName(event.key, lookup)), ActionText(event.action),
                           QString::number(event.delay)};
  for (int column = 0; column < 3; ++column) {
    QTableWidgetItem* item = actions_->item(r, column);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      actions_->setItem(r, column, item);
    }
    item->setText(texts[column]);
    if (column < 2) item->setForeground(actions_->palette().color(QPalette::Disabled, QPalette::Text));
  }
}

void CMacroPage::InsertTableRow(std::size_t row) {
  actions_->insertRow(static_cast<int>(row));
  ShowRow(row);
}

// `InsertActionRow` chooses where the event goes, after the selection when asked, and a null
// result adds nothing. Outside loading, the row before is redrawn too so it matches `rows_`. A
// recorded row is selected, so the next recorded event lands after it.
void CMacroPage::AddActionRow(const MacroEvent& event, bool recorded, bool markChanged,
                              bool afterSelection, bool loading) {
  EndActionEdit();
  const std::optional<std::size_t> selected = afterSelection ? SelectedRow() : std::nullopt;
  const std::optional<std::size_t> row = InsertActionRow(rows_, selected, event, afterSelection, loading);
  if (!row) return;
  InsertTableRow(*row);
  if (!loading && *row > 0) ShowRow(*row - 1);
  if (recorded) {
    actions_->selectRow(static_cast<int>(*row));
    actions_->scrollToItem(actions_->item(static_cast<int>(*row), 0));
  }
  if (markChanged) markChanged_();
}

// The selection stays at the same index, or moves to the new last row when the last row was
// deleted.
void CMacroPage::DeleteAction() {
  EndActionEdit();
  const std::optional<std::size_t> row = SelectedRow();
  if (!row) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
  actions_->removeRow(static_cast<int>(*row));
  if (!rows_.empty()) actions_->selectRow(static_cast<int>(std::min(*row, rows_.size() - 1)));
  markChanged_();
}

// The question may wait while the dialog closes, so the rows are cleared only when confirmed and
// the page was not discarded meanwhile.
void CMacroPage::ClearActions() {
  EndActionEdit();
  if (rows_.empty()) return;
  const uint64_t discards = discards_;
  const bool confirmed = context_.questions.AskYesNo("MACRO_ACTION_CLEAR_CONFIRM");
  if (!confirmed || DiscardedSince(discards)) return;
  rows_.clear();
  actions_->setRowCount(0);
  markChanged_();
}

// A selected row means `rows_` is not empty, so `last` cannot wrap. Targets for `where` 0 to 3:
// top, one up (0 stays 0), one down (last stays last), bottom; row 2 of 5 with `where` 1 goes to
// 1.
void CMacroPage::MoveAction(int where) {
  EndActionEdit();
  const std::optional<std::size_t> row = SelectedRow();
  if (!row) return;
  const std::size_t last = rows_.size() - 1;
  const std::size_t targets[] = {0, *row == 0 ? 0 : *row - 1, std::min(*row + 1, last), last};
  const std::size_t to = MoveActionRow(rows_, *row, targets[where]);
  // Every row between the old and new positions shifted, so all of them are redrawn.
  for (std::size_t r = std::min(*row, to); r <= std::max(*row, to); ++r) ShowRow(r);
  actions_->selectRow(static_cast<int>(to));
  actions_->scrollToItem(actions_->item(static_cast<int>(to), 0));
  actions_->setFocus();
  markChanged_();
}

// A press on the table's viewport goes to `OnListPress`; Escape in the row editor drops the edit
// without storing it. True consumes the event.
bool CMacroPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == actions_->viewport() && event->type() == QEvent::MouseButtonPress) {
    return OnListPress(event);
  }
  if (edit_ && watched == edit_->editor && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    AbandonEdit();
    return true;
  }
  return false;
}

// Only a left press with a row already selected is handled. A press on another row passes on so
// the table selects it; one on the selected row opens an editor for that cell. A press beside the
// cells at the height of the selected row shows a message instead. Any open edit is committed
// first.
bool CMacroPage::OnListPress(QEvent* event) {
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const std::optional<std::size_t> selected = SelectedRow();
  if (!selected) return false;
  EndActionEdit();
  const QPoint position = mouse->position().toPoint();
  const QModelIndex index = actions_->indexAt(position);
  if (index.isValid()) {
    if (static_cast<std::size_t>(index.row()) != *selected) return false;
    BeginEdit(*selected, static_cast<EditColumn>(index.column()));
    return true;
  }
  const QRect rowRect = actions_->visualRect(actions_->model()->index(static_cast<int>(*selected), 0));
  if (position.y() < rowRect.top() || position.y() > rowRect.bottom()) return false;
  context_.prompts.ShowMessage(actions_->window(), Q(Text("MACRO_ACTION_ERR_MODIFY")));
  return true;
}

// Editing a delay stops recording first. The key editor lists all `kKeyListSize` key names, with
// nothing selected when the key has no list position; the delay editor takes digits only. The
// editor sits over the cell and is filtered for Escape.
void CMacroPage::BeginEdit(std::size_t row, EditColumn column) {
  if (column == EditColumn::Delay && recording_) ToggleRecording();
  const MacroEvent& event = rows_[row];
  QWidget* editor = nullptr;
  if (column == EditColumn::Key) {
    auto* keys = new QComboBox(actions_->viewport());
    const KeyTextLookup lookup = [this](std::string_view key) { return Text(key); };
    for (int position = 0; position < kKeyListSize; ++position) {
      keys->addItem(Q(KeyNameByListPosition(position, lookup)));
    }
    const uint16_t position = ListPositionOfKey(event.key);
    keys->setCurrentIndex(position == kNoListPosition ? -1 : position);
    connect(keys, &QComboBox::activated, this, &CMacroPage::ConfirmEdit);
    editor = keys;
  } else if (column == EditColumn::Action) {
    auto* actions = new QComboBox(actions_->viewport());
    actions->addItems({ActionText(kMacroPress), ActionText(kMacroRelease)});
    actions->setCurrentIndex(event.action == kMacroRelease ? 1 : 0);
    connect(actions, &QComboBox::activated, this, &CMacroPage::ConfirmEdit);
    editor = actions;
  } else {
    auto* delay = new QLineEdit(QString::number(event.delay), actions_->viewport());
    delay->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), delay));
    delay->selectAll();
    connect(delay, &QLineEdit::editingFinished, this, &CMacroPage::ConfirmEdit);
    editor = delay;
  }
  editor->setObjectName(QStringLiteral("ActionEditor"));
  editor->installEventFilter(this);
  editor->setGeometry(
      actions_->visualRect(actions_->model()->index(static_cast<int>(row), static_cast<int>(column))));
  editor->show();
  editor->setFocus();
  edit_ = Edit{row, column, editor};
}

// Ending an edit always commits it.
void CMacroPage::EndActionEdit() { ConfirmEdit(); }

// `edit_` is cleared by `FinishEditor` before the values are read, so a second call returns at
// once; the editor is only deleted later and can still be read. A key position with code 0 keeps
// the old key, and an unchanged event is neither redrawn nor marked changed.
void CMacroPage::ConfirmEdit() {
  if (!edit_) return;
  const Edit edit = *edit_;
  FinishEditor();
  if (!edit.editor || edit.row >= rows_.size()) return;
  MacroEvent& event = rows_[edit.row];
  const MacroEvent before = event;
  if (edit.column == EditColumn::Key) {
    const KeyCode code = KeyCodeOfListPosition(static_cast<QComboBox*>(edit.editor.data())->currentIndex());
    if (code != 0) event.key = code;
  } else if (edit.column == EditColumn::Action) {
    event.action = static_cast<QComboBox*>(edit.editor.data())->currentIndex() == 1 ? kMacroRelease
                                                                                   : kMacroPress;
  } else {
    const TypedDelay typed =
        CutTypedDelay(static_cast<QLineEdit*>(edit.editor.data())->text().toStdU16String());
    // Over the limit a message is shown and the cut delay from `CutTypedDelay` is still stored.
    if (typed.overLimit) {
      const uint64_t discards = discards_;
      ShowFormattedMessage("MACRO_ACTION_ERR_DELAY_MAX", static_cast<int>(kMaxTypedDelayMs));
      // The rows went with the dialog, `event` with them.
      if (DiscardedSince(discards)) return;
    }
    event.delay = typed.delayMs;
  }
  if (event == before) return;
  ShowRow(edit.row);
  markChanged_();
}

void CMacroPage::AbandonEdit() { FinishEditor(); }

// `deleteLater` because this may run from one of the editor's own signals; disconnecting first
// stops it from calling back while it goes.
void CMacroPage::FinishEditor() {
  if (!edit_) return;
  QPointer<QWidget> editor = edit_->editor;
  edit_.reset();
  if (!editor) return;
  editor->disconnect(this);
  editor->removeEventFilter(this);
  editor->hide();
  editor->deleteLater();
}

// While recording, macros cannot be added, deleted or switched, so every recorded event goes to
// the current macro. The recorder starts from the current tick count with the record-delays flag.
void CMacroPage::ToggleRecording() {
  recording_ = !recording_;
  recordButton_->SetAssigned(recording_);
  recordButton_->setText(Q(Text(recording_ ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD")));
  addButton_->setEnabled(!recording_);
  deleteButton_->setEnabled(!recording_);
  combo_->setEnabled(!recording_);
  if (recording_) {
    recorder_.Start(context_.tickCount(), recordDelays_);
    InstallRecordingHooks();
  } else {
    RemoveRecordingHooks();
  }
}

void CMacroPage::InstallRecordingHooks() {
  // Later hooks see events first: the Windows keys before the others.
  keyHook_.Install();
  windowsKeyHook_.Install();
  mouseHook_.Install();
}

// The destructor calls this whether or not recording is on.
void CMacroPage::RemoveRecordingHooks() {
  keyHook_.Remove();
  windowsKeyHook_.Remove();
  mouseHook_.Remove();
}

// Recorded events go after the selected row, are selected and scrolled to, and mark the assignment
// changed.
void CMacroPage::AddRecorded(const MacroEvent& event) { AddActionRow(event, true, true, true, false); }

// The recorder decides whether the key event is consumed.
bool CMacroPage::RecordKey(QObject* watched, QEvent* event) {
  if (!IsKeyEventForWidget(watched, event)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return recorder_.OnKeyMessage(MessageOf(*key), key->isAutoRepeat(), context_.tickCount());
}

bool CMacroPage::RecordWindowsKey(QObject* watched, QEvent* event) {
  if (!IsKeyEventForWidget(watched, event)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The Windows-key path passes only the virtual key and whether it is a press.
  return recorder_.OnWindowsKeyEvent(MessageOf(*key).vk, key->type() == QEvent::KeyPress,
                                     key->isAutoRepeat(), context_.tickCount());
}

bool CMacroPage::RecordMouse(QObject* watched, QEvent* event) {
  // A double click arrives in place of the second press.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     event->type() == QEvent::MouseButtonDblClick;
  if (!watched->isWidgetType() || !(press || event->type() == QEvent::MouseButtonRelease)) {
    return false;
  }
  // A press travels on to the parents of a widget that ignores it; only the
  // first delivery is the user's click.
  if (!event->spontaneous()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const KeyCode code = MouseButtonCode(mouse->button());
  if (code == 0) return false;
  const QPoint onRecordButton = recordButton_->mapFromGlobal(mouse->globalPosition().toPoint());
  // A left click on the record button is not recorded, so the click that stops recording leaves no
  // event.
  if (mouse->button() == Qt::LeftButton && recordButton_->rect().contains(onRecordButton)) return false;
  recorder_.OnMouseButton(code, press, context_.tickCount());
  // Mouse events are never consumed; clicks still reach their widgets while recording.
  return false;
}

}  // namespace mvk
