#pragma once
/* What the simulated backlight driver and its users share: the control device through which a test
   sets and reads its state, and that state. Plain C: the driver includes it too.

   The driver has two devices. The backlight device proper is found only through its device interface
   and answers the backlight's own requests; a program opens it without sharing, so tests talk to the
   stand-in through a second, private control device. */

#define SIM_BACKLIGHT_CONTROL_PATH L"\\\\.\\SentrelBacklightSim"
#define SIM_BACKLIGHT_SERVICE_NAME L"SentrelBacklightSim"

#define SIM_BACKLIGHT_IOCTL(function) (((0x22UL) << 16) | ((function) << 2))
#define IOCTL_SIM_BACKLIGHT_SET_STATE SIM_BACKLIGHT_IOCTL(0xA60UL)
#define IOCTL_SIM_BACKLIGHT_GET_STATE SIM_BACKLIGHT_IOCTL(0xA61UL)

/* Bits of failMask: which of the backlight's requests the driver refuses. */
#define SIM_BACKLIGHT_FAIL_COUNT 0x1UL
#define SIM_BACKLIGHT_FAIL_CURRENT 0x2UL
#define SIM_BACKLIGHT_FAIL_SET 0x4UL
#define SIM_BACKLIGHT_FAIL_CAPABILITIES 0x8UL

typedef struct SIM_BACKLIGHT_STATE {
    /* Set by a test. */
    unsigned long present;      /* 1: the device interface is enabled and enumerable; 0: it is gone */
    unsigned long levelCount;   /* answer of the level-count request */
    unsigned long currentLevel; /* answer of the current-level request; changed by an accepted set */
    unsigned long capabilities; /* answer of the capability request */
    unsigned long failMask;
    /* Kept by the driver; a SET clears them. */
    unsigned long opens;              /* opens of the backlight device */
    unsigned long countRequests;
    unsigned long currentRequests;
    unsigned long setRequests;        /* set requests received, refused ones included */
    unsigned long lastSetLevel;       /* input of the last set request */
    unsigned long capabilityRequests;
    unsigned long lastCapabilityInput; /* input of the last capability request */
    unsigned long badLengthRequests;   /* requests whose input or output was not 4 bytes */
} SIM_BACKLIGHT_STATE;
