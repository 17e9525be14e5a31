#!/usr/bin/env python3
"""Writes flights/sample.csv: ninety seconds of flight at 18 updates a second.

Raw simulator units: latitude in 90/10001750 degree, turn rate in 1/128 degree
per second, speeds whose product with 0.911 is km/h. Bank is positive with the
left wing down and turn rate positive turning right, so a coordinated right turn
has a negative bank and a positive turn rate. The flight: the gyro-magnetic compass is attached at
once (misaligned), both courses are set, the sync key is held until the gyro is
aligned, then a rate-one turn to the right through 90 degrees, straight again,
and an acceleration.
"""
import math
import sys

RATE = 18  # updates per second
LAT_UNITS = 10001750 / 90
SPEED_UNITS = 1 / 0.911
FIRST_TICK = 5000  # the tick at attach seeds the gyro's misalignment
VARIATION = 8.0  # degrees east: magnetic = true - variation


def main(path):
    rows = []
    heading = 30.0
    speed_kmh = 400.0
    bank = 0.0
    lat = 55.0
    for n in range(RATE * 90):
        t = n / RATE
        events = []
        if n == 0:
            events.append("attach")
        if 18 <= n < 38:
            events.append("click:DMK:100:300")  # course +1, twenty times
        if 40 <= n < 50:
            events.append("click:DGMK:10:250")
        if 60 <= n < 300:
            events.append("click:DGMK_SoglKey:20:20")  # the key held
        turn_rate = 0.0
        if 25 * RATE <= n < 55 * RATE:
            bank = max(-25.0, bank - 25.0 / RATE)  # roll in to the right over a second
            turn_rate = 3.0
        elif bank < 0:
            bank = min(0.0, bank + 25.0 / RATE)
        if n >= 70 * RATE:
            speed_kmh += 5.0 / RATE  # 5 km/h per second
        heading = (heading + turn_rate / RATE) % 360
        lat += speed_kmh / 3.6 / RATE * math.cos(math.radians(heading)) / 111120.0
        rows.append(
            f"{FIRST_TICK + n},{t:.6f},{turn_rate * 128:g},{bank:.6f},{speed_kmh * SPEED_UNITS:.6f},0,"
            f"{heading:.6f},{lat * LAT_UNITS:.3f},{(heading - VARIATION) % 360:.6f},"
            f"{' '.join(events)}"
        )
    write_flight(path, rows)


def write_flight(path, rows):
    """Writes the flight's rows under the header of every column."""
    with open(path, "w", newline="\n") as out:
        out.write("tick,time,turn_rate,bank,speed_lon,speed_lat,heading,latitude,mag_heading,events\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "flights/sample.csv")
