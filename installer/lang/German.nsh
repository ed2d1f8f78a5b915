; Die Texte des Installationsprogramms auf Deutsch.
!insertmacro MUI_LANGUAGE "German"

LangString ProductName ${LANG_GERMAN} "Schnelltasten"
LangString ShortcutName ${LANG_GERMAN} "Einstellungen der Schnelltasten"
LangString ShortcutComment ${LANG_GERMAN} "Legt fest, was die Tasten neben dem Bildschirm tun"
LangString RunSettingsProgram ${LANG_GERMAN} "Einstellungen der Schnelltasten öffnen"
LangString StoppingAgent ${LANG_GERMAN} "Der Tastenagent wird beendet..."
LangString StartingAgent ${LANG_GERMAN} "Der Tastenagent wird gestartet..."
LangString RemovingPrevious ${LANG_GERMAN} "Die frühere Installation wird entfernt aus"
LangString FileInUse ${LANG_GERMAN} "Ein Programm der Schnelltasten läuft noch und hält diese Datei. Beenden Sie es und versuchen Sie es dann erneut:"
LangString RemoveSettingsSection ${LANG_GERMAN} "Auch meine Tasteneinstellungen entfernen"
