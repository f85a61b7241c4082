/*
 * Builds the profile manager's list and skinned buttons once, then on each opening loads the skin
 * and button pictures and fills one row per onboard profile from the working file. Edits to the
 * list (add, load, delete, check) only mark it changed; Apply records the rows, writes the checked
 * profile to the keyboard, reloads the working configuration and rebuilds the profile menu.
 * SelectProfile is the switch the main window uses: it settles unapplied edits by asking first,
 * then writes the profile and refreshes the key buttons and the menu. openCount_ says whether the
 * dialog is open, and openings_ numbers each opening.
 */
#include "ui/profiles/profile_manager_dialog.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <mutex>

#include "app/program_services.h"
#include "model/settings_block.h"
#include "storage/config_file.h"
#include "storage/file_prompts.h"
#include "storage/keyboard_reload.h"
#include "ui/prompts.h"
#include "ui/profiles/profile_menu.h"
#include "ui/skin/png_button.h"
#include "ui/skin/required_picture.h"
#include "ui/skin/state_picture.h"

namespace mvk {
namespace {

constexpr std::u16string_view kButtonSection = u"BUTTONINFO";
constexpr double kButtonTextSize = 10;
// Pairs of description and pattern separated by bars: .mvk files first, then all files.
constexpr std::u16string_view kConfigFileFilter = u"(*.mvk)|*.mvk|(*.*)|*.*||";

// kColumnCount is the number of columns and sizes kColumns.
enum Column { kCheckColumn, kNameColumn, kFolderColumn, kColumnCount };

struct ColumnLook {
  const char* header;
  int width;
};
// Header texts and widths in pixels, indexed by Column.
constexpr ColumnLook kColumns[kColumnCount] = {
    {"激活", 60}, {"名称", 120}, {"路径", 230}};

// The main window as the configuration reload sees it.
class WindowAsConfigView final : public ConfigWindow {
 public:
  explicit WindowAsConfigView(MainWindowApi& window) : window_(window) {}
  void RefreshKeyButtons() override { window_.RefreshKeyButtons(); }
  void EnableApply(bool enable) override { window_.EnableApply(enable); }

 private:
  MainWindowApi& window_;
};

QString FromU16(std::u16string_view text) {
  // Converts by the view's length, so the text need not end in a null.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMorvakin_DlgProfile::CMorvakin_DlgProfile(ProgramServices& services, MainWindowApi& mainWindow,
                                           Prompts& prompts, FilePrompts& files, QWidget* parent)
    : CBaseDialog(parent, services.Paths().ProfileIni, services.Paths().ProfileIniFolder),
      services_(services),
      mainWindow_(mainWindow),
      prompts_(prompts),
      files_(files) {
  // Controls are made once per dialog object; skins and rows come later, on each opening.
  BuildList();
  BuildButtons();
}

CMorvakin_DlgProfile::~CMorvakin_DlgProfile() = default;

void CMorvakin_DlgProfile::BuildList() {
  list_ = new QTableWidget(0, kColumnCount, this);
  list_->setObjectName("PROGRAM_LIST");
  for (int column = 0; column < kColumnCount; ++column) {
    list_->setHorizontalHeaderItem(column, new QTableWidgetItem(kColumns[column].header));
    list_->setColumnWidth(column, kColumns[column].width);
  }
  list_->verticalHeader()->hide();
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(list_, &QTableWidget::itemChanged, this, &CMorvakin_DlgProfile::OnItemChanged);
}

void CMorvakin_DlgProfile::BuildButtons() {
  auto make = [this](const char* skinKey, const char* text, auto handler) {
    auto* button = new CPngButton(this);
    button->setObjectName(skinKey);
    button->setText(QString::fromUtf8(text));
    // The skin pictures carry no words: the button writes its own.
    button->SetText(true, kButtonTextSize, QString(), kLanguageTextColours);
    connect(button, &QAbstractButton::clicked, this, handler);
    return button;
  };
  // OK applies first, so closing with OK keeps the same result as Apply followed by Cancel.
  ok_ = make("CONTROL_OK", "确定", [this] {
    Apply();
    accept();
  });
  cancel_ = make("CONTROL_CANCEL", "取消", [this] { reject(); });
  add_ = make("FUNC_ADD", "添加", [this] { Add(); });
  load_ = make("FUNC_LOAD", "载入", [this] { Load(); });
  delete_ = make("FUNC_DELETE", "删除", [this] { Delete(); });
  apply_ = make("CONTROL2_APPLY", "应用", [this] { Apply(); });
}

void CMorvakin_DlgProfile::OnInitDialog() {
  // openCount_ drives IsOpen; openings_ only grows, so every opening gets its own number for
  // StillOpening.
  ++openCount_;
  ++openings_;
  // Without the skin or any button picture the dialog opens with no placed controls and no rows.
  if (!LoadSkin() || !LoadButtonPictures()) return;
  PlaceControls();
  RefreshProfileRows(false);
}

bool CMorvakin_DlgProfile::LoadButtonPictures() {
  // The pictures are prepared against the size the first skin gave, and are reused on every later
  // opening.
  if (pictures_) return true;
  const auto& folder = services_.Paths().ResourceFolder;
  const auto normal = LoadRequiredSkinPicture(folder, u"Skins/Profile_normal.jpg");
  if (!normal) return false;
  const auto over = LoadRequiredSkinPicture(folder, u"Skins/Profile_over.jpg");
  if (!over) return false;
  // The pressed picture serves for disabled buttons too.
  const auto down = LoadRequiredSkinPicture(folder, u"Skins/Profile_down.jpg");
  if (!down) return false;
  // LoadSkin has already resized the dialog to its face picture, so this is the skin's size.
  const QSize client = size();
  const QImage preparedNormal = PrepareStatePicture(*normal, client);
  const QImage preparedDown = PrepareStatePicture(*down, client);
  pictures_ = SkinStateImages{preparedNormal, PrepareStatePicture(*over, client), preparedDown,
                              preparedDown, preparedNormal};
  return true;
}

void CMorvakin_DlgProfile::PlaceControls() {
  const auto& skin = services_.Paths().ProfileIni;
  for (CPngButton* button : {ok_, cancel_, add_, load_, delete_, apply_}) {
    // Each button's object name doubles as its key in the BUTTONINFO section.
    PlaceSkinButton(*button, skin, kButtonSection, button->objectName().toStdU16String(),
                    *pictures_);
  }
  PlaceControl(*list_, skin, kButtonSection, u"PROGRAM_LIST");
}

void CMorvakin_DlgProfile::Open() { exec(); }

void CMorvakin_DlgProfile::keyPressEvent(QKeyEvent* event) {
  // Taken before QDialog's own key handling, which would otherwise get the key.
  if (event->key() == Qt::Key_F1) {
    OpenHelp();
    return;
  }
  CBaseDialog::keyPressEvent(event);
}

void CMorvakin_DlgProfile::OpenHelp() {
  const QUrl page = QUrl::fromLocalFile(
      QString::fromStdU16String((services_.Paths().HelpFolder / "index.html").u16string()));
  if (openUrl_) {
    openUrl_(page);
  } else {
    QDesktopServices::openUrl(page);
  }
}

void CMorvakin_DlgProfile::CloseIfOpen() {
  // Only an open dialog is rejected, so done does not run its closing steps on a closed one.
  if (IsOpen()) reject();
}

void CMorvakin_DlgProfile::done(int result) {
  // Rows are cleared with signals blocked so the clearing does not reach OnItemChanged; the next
  // opening refills them from the keyboard.
  if (openCount_ > 0) --openCount_;
  MarkChanged(false);
  {
    const QSignalBlocker blocker(list_);
    list_->setRowCount(0);
  }
  // The base class releases the skin and clears its initialised flag, so the next showing runs
  // OnInitDialog again.
  CBaseDialog::done(result);
}

QString CMorvakin_DlgProfile::Text(std::string_view key) const {
  return FromU16(services_.Text(key));
}

void CMorvakin_DlgProfile::MarkChanged(bool changed) {
  changed_ = changed;
  apply_->setEnabled(changed);
}

void CMorvakin_DlgProfile::RefreshProfileRows(bool clearFirst) {
  if (clearFirst) {
    // Without blocking, removing rows could reach OnItemChanged and mark the list changed.
    const QSignalBlocker blocker(list_);
    list_->setRowCount(0);
  }
  const ProfileRow working = ProfileRowOf(WorkingFilePath(services_.Folder()));
  // Every onboard profile row starts with the working file's name and folder.
  for (int row = 0; row < kOnboardProfileCount; ++row) InsertRow(row, working);
  // CheckRow fires itemChanged, which marks the list changed; the MarkChanged(false) below undoes
  // that, since nothing was edited.
  if (const int active = GetActiveProfile(services_.Link()); active >= 0) CheckRow(active);
  MarkChanged(false);
}

void CMorvakin_DlgProfile::InsertRow(int row, const ProfileRow& content) {
  // Blocked so that building a row does not count as an edit.
  const QSignalBlocker blocker(list_);
  list_->insertRow(row);
  auto* check = new QTableWidgetItem();
  // Only the check column is user-checkable; no column can be edited in place.
  check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  check->setCheckState(Qt::Unchecked);
  list_->setItem(row, kCheckColumn, check);
  for (auto [column, text] : {std::pair{kNameColumn, content.name},
                              std::pair{kFolderColumn, content.folder}}) {
    auto* item = new QTableWidgetItem(FromU16(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    list_->setItem(row, column, item);
  }
}

std::vector<ProfileRow> CMorvakin_DlgProfile::Rows() const {
  std::vector<ProfileRow> rows;
  for (int row = 0; row < list_->rowCount(); ++row) {
    // Only the name and folder are kept, in list order; the check mark is not part of a row.
    rows.push_back({list_->item(row, kNameColumn)->text().toStdU16String(),
                    list_->item(row, kFolderColumn)->text().toStdU16String()});
  }
  return rows;
}

int CMorvakin_DlgProfile::CheckedRow() const {
  for (int row = 0; row < list_->rowCount(); ++row) {
    if (list_->item(row, kCheckColumn)->checkState() == Qt::Checked) return row;
  }
  return -1;
}

void CMorvakin_DlgProfile::CheckRow(int row) {
  if (row < 0 || row >= list_->rowCount()) return;
  list_->item(row, kCheckColumn)->setCheckState(Qt::Checked);
}

// One check mark at most: checking a row clears every other row's mark.
void CMorvakin_DlgProfile::OnItemChanged(QTableWidgetItem* item) {
  // updatingChecks_ stops the unchecking below from re-entering this handler for each row it
  // clears.
  if (updatingChecks_ || item->column() != kCheckColumn) return;
  // Unchecking a row leaves no row checked, yet still counts as a change.
  if (item->checkState() == Qt::Checked) {
    updatingChecks_ = true;
    for (int row = 0; row < list_->rowCount(); ++row) {
      if (row != item->row()) list_->item(row, kCheckColumn)->setCheckState(Qt::Unchecked);
    }
    updatingChecks_ = false;
  }
  MarkChanged(true);
}

void CMorvakin_DlgProfile::Add() {
  const ConfigFolder& folder = services_.Folder();
  EnsureConfigFolder(folder);
  const FileDialogOptions options{u"mvk", folder.folder.u16string() + services_.Text("PROFILE_NEW"),
                                  std::u16string(kConfigFileFilter), true};
  // Captured before the modal file dialog, whose answer is dropped if this opening has ended or
  // another one began meanwhile.
  const int opening = openings_;
  const auto file = files_.AskSaveFile(options);
  if (!file || !StillOpening(opening)) return;
  // A row for a file that was never written would record a profile that
  // does not exist.
  if (!CreateDefaultConfig(*file)) {
    files_.ShowMessage("PROFILE_NEW_FAILED", file->u16string());
    return;
  }
  // Appended after the onboard profile rows and kept only in the list until Apply records it.
  InsertRow(list_->rowCount(), ProfileRowOf(*file));
  MarkChanged(true);
}

void CMorvakin_DlgProfile::Load() {
  const ConfigFolder& folder = services_.Folder();
  EnsureConfigFolder(folder);
  const FileDialogOptions options{u"mvk", (folder.folder / "*.mvk").u16string(),
                                  std::u16string(kConfigFileFilter), false};
  const int opening = openings_;
  const auto file = files_.AskOpenFile(options);
  if (!file || !StillOpening(opening)) return;
  // Unlike Add, no file is created; the chosen file is listed as it is.
  InsertRow(list_->rowCount(), ProfileRowOf(*file));
  MarkChanged(true);
}

void CMorvakin_DlgProfile::Delete() {
  const QModelIndexList selected = list_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // Single selection allows one selected row at most; only the list changes, and the file on disk
  // is left alone.
  list_->removeRow(selected.front().row());
  MarkChanged(true);
}

// A check on a row past the onboard profiles names a file, not a profile of
// the keyboard: the keyboard's profile is left as it is, and the mark goes
// back to the profile that is active.
void CMorvakin_DlgProfile::Apply() {
  const std::vector<ProfileRow> rows = Rows();
  // The rows are recorded under the program's settings key before the keyboard is touched.
  RecordProfileRows(services_.App().SettingsKey(), rows);
  // Only a non-negative profile is written to the keyboard; CheckedRow gives -1 when no row is
  // checked.
  if (const int profile = ProfileOfRow(CheckedRow()); profile >= 0) {
    SetActiveProfile(services_.Link(), profile);
  }
  // The working configuration follows whatever profile the keyboard now reports, so the menu built
  // next matches it.
  ReloadWorkingConfiguration();
  RebuildProfileMenu();
  if (const int active = GetActiveProfile(services_.Link());
      active >= 0 && active != CheckedRow()) {
    // Re-checking fires OnItemChanged and marks the list changed, which the following
    // MarkChanged(false) clears.
    CheckRow(active);
  }
  MarkChanged(false);
  // The main window's pending edits were replaced by the reload, so its Apply has nothing left to
  // send.
  mainWindow_.EnableApply(false);
}

void CMorvakin_DlgProfile::ReloadWorkingConfiguration() {
  const KeyMatrix defaults = services_.DefaultMatrix();
  // The default matrix is copied out first and supplied to the reload together with the prefix
  // text for new macros.
  KeyboardSource source{services_.Link(), defaults, services_.Text("MACRO_NEW_PREFIX")};
  WindowAsConfigView view(mainWindow_);
  ReloadFromKeyboard(services_.Config(), services_.Folder(), source, view);
}

bool CMorvakin_DlgProfile::SelectProfile(int index) {
  // An index at or past the onboard profile count falls back to profile 0.
  if (index >= kOnboardProfileCount) index = 0;
  if (assignment_ && assignment_->IsOpen()) {
    prompts_.ShowMessage(mainWindow_.Window(), Text("PROFILE_SEELCT_PROMPT2"));
    return false;
  }
  KeyboardLink& link = services_.Link();
  // Taken before the question, so a list that was settled here does not get its mark moved below.
  const bool settling = changed_ || mainWindow_.ApplyPending();
  // asking_ keeps a call made while the yes/no question is up from asking a second time.
  if (settling && !asking_) {
    asking_ = true;
    const bool apply = prompts_.AskYesNo(mainWindow_.Window(), Text("PROFILE_SELECT_PROMPT"));
    asking_ = false;
    if (apply) {
      mainWindow_.ApplyChanges();
    } else {
      mainWindow_.EnableApply(false);
      // The working file is read again only while the keyboard answers with an active profile.
      if (GetActiveProfile(link) >= 0) DiscardUnappliedEdits();
    }
  }
  SetActiveProfile(link, index);
  // A keyboard that refused the write or never answered keeps its profile:
  // the buttons must not show the switch as done.
  const bool switched = index < 0 || GetActiveProfile(link) == index;
  // The list shows the new mark only when nothing was pending, the switch took effect and the
  // dialog is open; CheckRow marks it changed, which the next line clears.
  if (!settling && switched && IsOpen()) {
    CheckRow(index);
    MarkChanged(false);
  }
  {
    // The key buttons are redrawn under the configuration's lock.
    std::lock_guard lock(services_.Config().ConfigLock);
    mainWindow_.RefreshKeyButtons();
  }
  RebuildProfileMenu();
  return switched;
}

// The working file holds the configuration as last applied or read from
// the keyboard. When it cannot be loaded, the keyboard is read again rather
// than leaving the released, default configuration in its place.
void CMorvakin_DlgProfile::DiscardUnappliedEdits() {
  ConfigState& config = services_.Config();
  // The lock is held from the release to the reload, so the released configuration is never seen
  // by other holders of the lock.
  std::lock_guard lock(config.ConfigLock);
  config.working.Release();
  if (!LoadConfigFile(WorkingFilePath(services_.Folder()), config.working)) {
    ReloadWorkingConfiguration();
  }
}

void CMorvakin_DlgProfile::RebuildProfileMenu() {
  // The working file's name, without folder or extension, is what the menu shows for the file
  // profile.
  const auto fileName = WorkingFilePath(services_.Folder()).stem().u16string();
  const auto items = ProfileMenuItems(Text("DEFAULT_PROFILE_NAME"), FromU16(fileName),
                                      GetActiveProfile(services_.Link()));
  FillProfileMenu(profileMenu_, items);
  const QString caption = CheckedItemText(items);
  // The main window's profiles button carries the checked item's text, and its tooltip prefixes
  // the same text with the PROFILE_TIP text.
  mainWindow_.SetProfilesButton(caption, Text("PROFILE_TIP") + caption);
}

}  // namespace mvk
