#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ButtonRecords.h"
#include "CcHandles.h"
#include "Gestures.h"
#include "Dialog.h"
#include "KeyCombinationControls.h"
#include "KeyboardEvents.h"
#include "RunningChoice.h"
#include "SettingsProgram.h"
#include "StartMenu.h"

namespace settings {

// View styles of the entry views, as a button's ViewStyle stores them.

// The id of the command-line field's subclass.
inline constexpr UINT_PTR kCommandLineSubclass = 1;

// The window names of the two entry views (the controls' own texts, never shown).
extern const wchar_t kEntryListName[];
extern const wchar_t kEntryTreeName[];

// Copies a text into one of the dialog's 260-character fields, cut to it; null gives an empty field.
inline void CopyField(wchar_t (&out)[kTextChars], const wchar_t* text) {
    lstrcpynW(out, text ? text : L"", kTextChars);
}

// What the assignment dialog keeps while it is open.
struct AssignmentDialogState {
    HWND Window = nullptr;
    // The view shown now; stored as the record's ViewStyle by OK.
    ViewStyle CurrentViewStyle = ViewStyle::Icons;
    // The program most recently chosen (record, view, command line or drop), to find it again in
    // another view.
    wchar_t SelectedPath[kTextChars] = {};
    // The explanation of the application choice, put back when the user leaves the keyboard-event mode.
    wchar_t SavedExplanation[kTextChars] = {};
    // The display name of the catalogue entry most recently chosen in a view.
    wchar_t SelectedDisplayName[kTextChars] = {};
    // The Start Menu tree of this opening.
    std::unique_ptr<CStartMenu> StartMenu;
    // True while the command-line field is subclassed for dropped files (from the views' creation to
    // WM_DESTROY).
    bool CommandLineSubclassed = false;
};

// The button assignment dialog (template IDD_ASSIGNMENT) for one button: a keyboard event from the
// language file's list, or a program chosen in a view of the Start Menu (an icon list, a report list or
// a tree), typed as a command line or dropped as a file. The dialog edits its own copy of the button's
// working record, taken when it is made; OK checks the choice, writes it into that copy and ends with
// IDOK, and the caller copies it back (GetRecord). Nothing reaches the registry from here.
//
// The record holds three gestures (pressed, held down, pressed twice) and the controls show one of them,
// chosen in the "When:" row that the dialog makes above its template's controls; the dialog opens on the
// press, which it shows and stores as it always has. A held or double gesture has a check box of its own:
// off, the gesture is not set (its EnableButton 0) and its controls are greyed with their values kept.
// Leaving a gesture for another keeps what was entered for it: one that is set is checked as OK would
// check it, and the choice stays where it was when that check fails.
//
// A program action also says what a press does while its program already runs ("If it is already
// running:", each gesture its own): usable only while "start a program" is chosen. A program newly chosen
// for a gesture (in a view, dropped, typed or set in the advanced dialog: any program but the one the
// gesture held when the dialog opened) sets that choice to "Show it"; the gesture's own program chosen
// again brings back what the choice was for it.
//
// The work is spread over three files: AssignmentDialog.cpp (the dialog, loading, storing, the modes),
// EntryViews.cpp (creating and filling the views) and EntryChoice.cpp (following the views,
// switching their style, the explanation, dropped files).
class CAssignmentDialog : public CDialog {
public:
    // `button` is 1..5; any other number ends the dialog at once with 0. With `labels` (as the program
    // shows it) the dialog adds, besides its template, a label before the keyboard-event list and one above
    // the entry views, which name them for the keyboard (their mnemonics) and for screen readers.
    CAssignmentDialog(CSettingsProgram& program, int button, const ButtonConfig& record, bool labels = false)
        : m_program(program), m_button(button), m_record(record), m_labels(labels) {}
    ~CAssignmentDialog() override;

    int GetButton() const { return m_button; }
    // The gesture the controls show now.
    Gesture GetGesture() const { return m_gesture; }
    // Shows `gesture` in the controls after keeping the one shown (as choosing it in the "When:" row
    // does): false, with the shown gesture kept on, when that one is set and its choice is refused.
    bool ShowGesture(Gesture gesture);
    // The dialog's record: as it was given until OK has stored the choice into it.
    const ButtonConfig& GetRecord() const { return m_record; }

    // Shows the dialog's record in the controls: the press at the opening, the gesture chosen later.
    // 0 when the press is shown and its button is disabled (the controls keep their template state), or
    // the dialog is for no button.
    int LoadRecord();
    // Checks the dialog's choice and writes it into the gesture shown of the dialog's record: 1 when
    // written, 0 when a message was shown and the dialog stays open.
    int StoreChoice();
    // Puts the controls into their tab order; the visible view takes its place after the list.
    void SetTabOrder();

    // The views (EntryViews.cpp). CreateEntryViews makes both views, fills them, takes dropped files
    // on the command-line field and loads the record; 0 when a view or a list item could not be made.
    int CreateEntryViews();
    int CreateEntryList();
    // Copies the icons that the catalogue loaded for entries [from, to) into the dialog's image lists
    // and redraws their items; an entry without icons gets an item without image. 0 without lists.
    int LoadEntryIcons(unsigned from, unsigned to);
    // Entries whose icons are in the dialog's image lists (or that have none) so far.
    unsigned GetIconsShown() const { return m_iconsShown; }
    bool IsEntryIconShown(unsigned index) const { return index < m_iconShown.size() && m_iconShown[index]; }

    // The entry choice (EntryChoice.cpp).
    void PlaceEntryView(int viewId);
    // Selects the list item of the catalogue entry that matches `path` (its path, its file title as the
    // display name, or its file name): 1. Otherwise clears the list's selection and the chosen program: 0.
    int SelectEntryInList(const wchar_t* path);
    // Icon list, report list, tree, icon list again; the two fields keep their texts.
    void CycleViewStyle();
    // The explanation after the program named in the command-line field.
    void UpdateExplanationFromCommandLine();

    const AssignmentDialogState& GetState() const { return m_state; }
    HIMAGELIST GetLargeImages() const { return m_largeImages; }
    HIMAGELIST GetSmallImages() const { return m_smallImages; }
    // The image list position of catalogue entry `index`'s icons; I_IMAGENONE when it has none.
    int GetEntryImage(int index) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(int id, NMHDR* header) override;
    void OnDestroy() override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A new scale: the views' image lists are made again at its icon sizes, the view placed again.
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;
    void OnDpiChangeSettled(UINT dpi) override;

    // Runs the advanced settings dialog modally over this one (button IDC_ASSIGNMENT_ADVANCED).
    virtual INT_PTR RunAdvancedDialog();

    CSettingsProgram& GetProgram() { return m_program; }

private:
    bool HasButton() const { return m_button >= 1 && m_button <= kButtonCount; }
    // Follows the program that the command-line field names now: a program new to the gesture shown sets
    // the choice to "Show it" (see the class's comment). Nothing while the dialog itself fills the fields.
    void FollowProgramChoice();
    // While one lives, what the views and the field report is the dialog's own filling, not a choice.
    class FillingFields {
    public:
        explicit FillingFields(CAssignmentDialog& dialog) : m_dialog(dialog) { ++m_dialog.m_filling; }
        ~FillingFields() { --m_dialog.m_filling; }
        FillingFields(const FillingFields&) = delete;
        FillingFields& operator=(const FillingFields&) = delete;

    private:
        CAssignmentDialog& m_dialog;
    };
    void CreateLabels();
    void PlaceLabels();
    // The row of the gesture choice: room made for it below the heading, its controls made and placed.
    void MakeRoomForGestureRow();
    void CreateGestureRow();
    void PlaceGestureRow();
    // The gesture shown now keeps what its controls hold (ShowGesture): false when it is set and the
    // choice was refused with a message.
    bool KeepShownGesture();
    // Greys the action's controls of a held or double gesture that is not set, or makes them usable as
    // the mode says.
    void EnableActionControls();
    void OnGestureChosen();
    void OnGestureSetClicked();
    // Shows the action of `shown` in the controls (the press's, or a gesture's with the view style).
    void ShowAction(const ButtonConfig& shown);
    // Focus on a control after a refused choice, unless the choice is kept quietly.
    void FocusAfterRefusal(HWND control);
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }
    void SetCommandLinePrompt();
    void ShowStoreMessage(const wchar_t* commandLine, const wchar_t* key);
    // Enables the controls of one mode (the keyboard events, else the application) and disables the other's.
    void EnableModeControls(bool keyboard);
    void OnKeyboardMode();
    void OnApplicationMode();
    void OnKeyboardEventSelected();
    // The list's entry "Other key combination...", after the language file's entries.
    int OtherCombinationEntry() const { return static_cast<int>(m_events.size()); }
    // The combination's controls stand in for the entry views while the keyboard-event mode is on and
    // the other combination is chosen.
    void ShowCombinationControlsIfChosen();
    void OnOk() override;

    // Posted to itself at the opening: the list's selected item scrolled into view once it shows.
    static constexpr UINT kShowSelectionMessage = WM_APP + 0x68;

    // EntryViews.cpp: the owner-data list and the tree's icons, as the views draw them.
    // The list as a report of one column, named by the language file.
    void ShowReportStyle();
    // kShowSelectionMessage: the selected item scrolled into view.
    void OnShowSelection();
    // kCatalogueIconsMessage: the arrived icons taken, a slice at a time.
    void OnIconsArrived();
    void OnListDisplayInfo(NMLVDISPINFOW* info);
    // The item the list looks for when the user types (LVN_ODFINDITEM), or -1.
    int OnListFindItem(const NMLVFINDITEMW* find) const;
    void OnTreeDisplayInfo(NMTVDISPINFOW* info);
    // Copies entry `index`'s icons into the dialog's lists once the catalogue has settled them, and
    // redraws its item.
    void ShowEntryIcon(unsigned index);
    void ReplaceWithSystemIcon(unsigned index);
    // Redraws the tree items whose icons arrived.
    void ShowArrivedTreeIcons();
    void KeepTreeImage(int image);

    // EntryChoice.cpp
    void ExplainProgram(const wchar_t* name, wchar_t (&out)[kTextChars]);
    void OnListNotify(int item);
    void OnTreeSelectionChanged();
    void OnTreeExpanding(const NMTREEVIEWW& expanding);
    // Both fields and the state for a program chosen in the list or the tree.
    void ShowChosenEntry(const wchar_t* name, const wchar_t* path);
    void SelectTreeItem(HTREEITEM item);
    void OnDropFiles(HDROP drop);
    void TakeDroppedFile(const wchar_t* path);
    void TakeDroppedFileIntoFields(const wchar_t* path);
    // The command-line field's subclass procedure; its reference data is the dialog object.
    static LRESULT CALLBACK CommandLineFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                 DWORD_PTR data);

    CSettingsProgram& m_program;
    const int m_button;
    ButtonConfig m_record;
    const bool m_labels;
    Gesture m_gesture = Gesture::Press;
    // Which held or double gestures held nothing when the dialog opened: such a gesture left unset is
    // given back blank, so that its values are not stored.
    bool m_blankAtOpening[kGestureCount] = {};
    // The check box of the gesture shown was clicked since it was shown: only then can its greyed
    // controls hold anything new.
    bool m_setClicked = false;
    // While a gesture that is not set keeps its controls' values, no choice is refused aloud.
    bool m_quiet = false;
    // "If it is already running:", each gesture's choice.
    CRunningChoice m_running;
    // How many FillingFields live.
    int m_filling = 0;
    AssignmentDialogState m_state;
    // The keyboard-event list's entries as the language file gives them.
    std::vector<KeyboardEventEntry> m_events;
    CKeyCombinationControls m_combination;
    // Borrowed: the list view's own lists, which it destroys itself; never freed here.
    HIMAGELIST m_largeImages = nullptr;
    HIMAGELIST m_smallImages = nullptr;
    // The tree's images after a change of scale (before it, the system's list): owned here.
    CcImageList m_treeImages;
    std::vector<int> m_entryImages;
    // The catalogue's entries as the list shows them; which of them have their icons here, how many.
    unsigned m_listedEntries = 0;
    std::vector<char> m_iconShown;
    unsigned m_iconsShown = 0;
    // The catalogue's arrivals taken so far, and those taken but not shown yet.
    size_t m_arrivalPosition = 0;
    std::vector<unsigned> m_arrivals;
    // After a change of scale the lists are the system's icons at the new sizes.
    bool m_rescaledImages = false;
    // Tree items drawn with a placeholder (item -> lParam), redrawn when their icons arrive.
    std::map<HTREEITEM, LPARAM> m_treeItemsWaiting;
    int m_treeFolderImage = 0;
    int m_treeFileImage = 0;
    bool m_subscribed = false;
    // From WM_DESTROY on, what the dying views report is not followed.
    bool m_destroying = false;
};

// The command-line label of the assignment dialog `dialog` made to end where its field begins: the
// rounding of dialog units can put its last row on the field.
void KeepLabelOffField(HWND dialog);
// True when `drop` is a drop block as the shell makes it (a global block with a DROPFILES header and a
// list of names that ends inside the block); WM_DROPFILES handles are read and freed only then.
// `names`, when given, receives how many names the list holds (0 for a list that starts with its end).
bool IsValidDropBlock(HDROP drop, UINT* names = nullptr);

}  // namespace settings
