#pragma once

/** The level curves shared by the engine, the processor's output stage and the meters. */

/** The volume curve: an integer volume value 0..100 to decibels, -50 dB at 0, 0 dB at 50 and +6 dB
    at 100, computed in single precision. Used for "volume", "volume1" and "volume2". Any thread.
*/
float volumeCurveDecibels (int volumeValue) noexcept;

/** Decibels to the number of lit segments (0..11) of an LED meter. Any thread. */
int decibelsToMeterSegments (float decibels) noexcept;

/** Decibels to a linear gain, in single precision; 0 for -100 dB and below. */
float decibelsToGain (float decibels) noexcept;
