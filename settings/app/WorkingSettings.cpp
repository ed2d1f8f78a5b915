#include "WorkingSettings.h"

#include <cstring>

#include "StoredValueDecoder.h"

namespace settings {

namespace {

// Whether the store's key holds `row`'s value as one the agent takes (of its type and in its range).
bool HoldsUsable(const CButtonStore& store, const SettingInfo& row) {
    StoredValue stored;
    if (store.ReadStoredValue(row.suffix, stored) != CButtonStore::StoredRead::Read || !stored.exists) {
        return false;
    }
    int number = 0;
    return DecodeNumber(row, stored.type, stored.data.empty() ? nullptr : stored.data.data(),
                        static_cast<DWORD>(stored.data.size()), number) == StoredState::Set;
}

// The brightness settings as the key holds them (BrightnessSettingsFrom: a value that is no REG_DWORD of
// 4 bytes, or out of its range, reads as its default), and the bits of those it holds usable.
BrightnessSettings LoadBrightness(const CButtonStore& store, unsigned& stored) {
    stored = 0;
    const BrightnessSettings brightness = BrightnessSettingsFrom([&store](const wchar_t* name, DWORD& value) {
        StoredValue read;
        if (store.ReadStoredValue(name, read) != CButtonStore::StoredRead::Read || !read.exists ||
            read.type != REG_DWORD || read.data.size() != sizeof(DWORD)) {
            return false;
        }
        memcpy(&value, read.data.data(), sizeof value);
        return true;
    });
    stored = (HoldsUsable(store, kBrightnessScreensRow) ? transfer::kBrightnessScreensBit : 0u) |
             (HoldsUsable(store, kBrightnessStepRow) ? transfer::kBrightnessStepBit : 0u) |
             (HoldsUsable(store, kShowBrightnessLevelRow) ? transfer::kShowBrightnessLevelBit : 0u);
    return brightness;
}

}  // namespace

bool CWorkingSettings::Load(CButtonStore& store, const wchar_t* programsKey) {
    store.LoadButtonConfigs(m_records);
    m_soundMode = 0;
    store.ReadButtonDword(kSoundModeValue, m_soundMode);
    m_timings = store.LoadGestureTimings();
    m_timingsSet = 0;
    m_timingsStored = (HoldsUsable(store, kLongPressTimeRow) ? transfer::kLongPressTimeBit : 0u) |
                      (HoldsUsable(store, kDoublePressTimeRow) ? transfer::kDoublePressTimeBit : 0u);
    m_brightness = LoadBrightness(store, m_brightnessStored);
    m_brightnessSet = 0;
    m_folderChanged = 0;
    m_programsRead = m_programs.Load(store, programsKey);
    return m_programsRead;
}

CWorkingSettings CWorkingSettings::WithImport(const transfer::Snapshot& snapshot) const {
    CWorkingSettings imported = *this;
    transfer::ToRecords(snapshot, imported.m_records, imported.m_soundMode);
    imported.m_timingsSet |= transfer::TakeTimings(snapshot, imported.m_timings);
    imported.m_brightnessSet |= transfer::TakeBrightness(snapshot, imported.m_brightness);
    imported.m_programs.Merge(snapshot.programs);
    for (int button = 1; button <= kButtonCount; ++button) {
        for (Gesture gesture : kGestures) {
            if (snapshot.present[transfer::ValueIndex(button, gesture, ButtonValue::CurrentDir)]) {
                imported.m_folderChanged |= GestureBit(button, gesture);
            }
        }
    }
    return imported;
}

void CWorkingSettings::ToSnapshot(transfer::Snapshot& out) const {
    transfer::FromRecords(m_records, SoundOn() ? 1 : 0, out);
    // A held or double gesture's empty working folder is none: OK stores no value for it until one is
    // set here, so the file holds none either, and its import leaves the other key as this one.
    for (int button = 1; button <= kButtonCount; ++button) {
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            const int folder = transfer::ValueIndex(button, gesture, ButtonValue::CurrentDir);
            if (out.present[folder] && out.text[folder].empty()) {
                out.present[folder] = false;
            }
        }
    }
    transfer::PutTimings(m_timings, m_timingsStored | m_timingsSet, out);
    transfer::PutBrightness(m_brightness, m_brightnessStored | m_brightnessSet, out);
}

transfer::Result CWorkingSettings::Save(CButtonStore& store, const wchar_t* programsKey) {
    transfer::Snapshot general;
    transfer::FromSavedRecords(m_records, SoundOn() ? 1 : 0, m_folderChanged, general);
    transfer::PutTimings(m_timings, m_timingsSet, general);
    transfer::PutBrightness(m_brightness, m_brightnessSet, general);
    return m_programs.Save(store, programsKey, general);
}

}  // namespace settings
