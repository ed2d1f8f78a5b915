#pragma once

#include <windows.h>

#include "ButtonRules.h"
#include "ButtonStore.h"
#include "ProgramCopies.h"
#include "SettingsTransfer.h"

namespace settings {

// What the settings dialogs edit while the main dialog is open, and what its OK writes: the five button
// records (index 0 is button 1), the sound switch, the buttons whose working folder was set here and the
// working copies of the programs' own settings. Nothing reaches the registry before Save.
class CWorkingSettings {
public:
    // The stored records (seeded as the store seeds a first run), the sound switch and the programs' keys
    // below `programsKey`. False when the programs' keys could not be read (their copies stay empty).
    bool Load(CButtonStore& store, const wchar_t* programsKey);
    // The programs' keys could be read at the last Load.
    bool ProgramsRead() const { return m_programsRead; }

    ButtonConfig (&Records())[kButtonCount] { return m_records; }
    const ButtonConfig (&Records() const)[kButtonCount] { return m_records; }
    // Record `index` (0..4).
    ButtonConfig& Record(int index) { return m_records[index]; }
    const ButtonConfig& Record(int index) const { return m_records[index]; }

    // The stored "SoundModeSet" as read (any number), or what the dialog last gave; on only when exactly 1.
    bool SoundOn() const { return SoundIsOn(m_soundMode); }
    void SetSoundOn(bool on) { m_soundMode = on ? 1 : 0; }

    // The gesture timings as read (each its default where the stored one is unusable), or as the timing
    // dialog last set them. Only timings set here (or imported) are written by OK, so that the key of a
    // user who never sets them holds none.
    const GestureTimings& Timings() const { return m_timings; }
    void SetTimings(const GestureTimings& timings) {
        m_timings = timings;
        m_timingsSet = transfer::kLongPressTimeBit | transfer::kDoublePressTimeBit;
    }
    // The timings OK writes (transfer::kLongPressTimeBit, kDoublePressTimeBit).
    unsigned TimingsSet() const { return m_timingsSet; }

    // Which screens the brightness buttons change, an external monitor's step and whether the level is
    // shown, as read (each its default where the stored one is unusable), or as the brightness dialog
    // last set them. As with the timings, only those set here (or imported) are written by OK.
    const BrightnessSettings& Brightness() const { return m_brightness; }
    void SetBrightness(const BrightnessSettings& brightness) {
        m_brightness = brightness;
        m_brightnessSet = transfer::kAllBrightnessBits;
    }
    // The brightness settings OK writes (transfer::kBrightnessScreensBit, ...).
    unsigned BrightnessSet() const { return m_brightnessSet; }

    // Button `index` (0..4) got a working folder for `gesture` here: OK writes that gesture's CurrentDir.
    // The others keep the stored one, which only the first run's seeding ever writes.
    void MarkFolderChanged(int index, Gesture gesture = Gesture::Press) { m_folderChanged |= GestureBit(index + 1, gesture); }
    bool FolderChanged(int index, Gesture gesture = Gesture::Press) const {
        return (m_folderChanged & GestureBit(index + 1, gesture)) != 0;
    }
    // Every gesture's bit (GestureBit) whose folder was set here.
    unsigned FolderGestures() const { return m_folderChanged; }

    CProgramCopies& Programs() { return m_programs; }
    const CProgramCopies& Programs() const { return m_programs; }

    // Button `button`'s record (1..5), or every record (CButtonStore::kAllButtons), set to its defaults
    // from the settings file.
    void LoadDefaults(CButtonStore& store, int button) { store.LoadButtonDefaults(m_records, button); }

    // These settings with `snapshot` (a file's) laid over them, as the import takes it: its values of
    // every gesture replace the records', its sound switch the switch, its timings and brightness
    // settings the working ones (which then count as set), its programs are merged, and each gesture
    // whose folder it sets counts as changed.
    CWorkingSettings WithImport(const transfer::Snapshot& snapshot) const;
    // The records, the sound switch, the timings and the brightness settings as a file's snapshot (no
    // programs): the timings and brightness settings the key held as usable values when loaded and
    // those set here, as they are now; a held or double
    // gesture's empty working folder left out (no value, as OK stores it).
    void ToSnapshot(transfer::Snapshot& out) const;

    // What OK writes: the records of every gesture as the store saves them, the folders set here, the
    // sound switch, the timings and brightness settings set here and the programs' copies, all in one write through `store` (all
    // of it or none).
    transfer::Result Save(CButtonStore& store, const wchar_t* programsKey);

private:
    ButtonConfig m_records[kButtonCount] = {};
    int m_soundMode = 0;
    unsigned m_folderChanged = 0;
    GestureTimings m_timings;
    // The timings set here or imported, and those the key held as usable values at Load (bits as above).
    unsigned m_timingsSet = 0;
    unsigned m_timingsStored = 0;
    BrightnessSettings m_brightness;
    // The brightness settings set here or imported, and those the key held as usable values at Load.
    unsigned m_brightnessSet = 0;
    unsigned m_brightnessStored = 0;
    CProgramCopies m_programs;
    bool m_programsRead = false;
};

}  // namespace settings
