#!/usr/bin/env python3
"""Writes flights/southern_turns.csv: four minutes of flight at 18 updates a second,
far south, where the magnetic dip is steep and the sensor's turn errors large.

Raw simulator units and signs, as in make_sample_flight.py; here bank is served
as the simulator holds it, 0 to 360, so a right bank is above 180. The flight: the gyro is
attached at once, both courses are wound down through north, the sync key is
held, then a two-minute left turn through north (the correction cuts out and the
lamp lights), a shallow right turn, a slowing and an acceleration, S-turns with
sideslip, a pause (tick and time stand still), and one sample the simulator served
as not-a-number.
"""
import math
import sys

from make_sample_flight import LAT_UNITS, RATE, SPEED_UNITS, write_flight

FIRST_TICK = 123457
VARIATION = -30.0  # degrees west: magnetic = true - variation
SECONDS = 240


def main(path):
    rows = []
    heading = 100.0
    speed_kmh = 350.0
    bank = 0.0  # signed, positive to the right
    lat = -68.0
    tick = FIRST_TICK
    t = 0.0
    for n in range(RATE * SECONDS):
        s = n / RATE
        events = []
        if n == 0:
            events.append("attach")
        if 10 <= n < 25:
            events.append("click:DGMK:40:250")  # course -1, fifteen times: 0 to 345
        if 30 <= n < 35:
            events.append("click:DMK:160:300")  # course -1, five times: 0 to 355
        if 40 <= n < 200:
            events.append("click:DGMK_SoglKey:22:21")  # the key held
        if n == 600:
            events.append("click:DMK:200:280")  # readout only
        if n == 1500:
            events.append("click:DGMK:150:250")  # readout only

        paused = 3000 <= n < 3060
        turn_rate = 0.0
        target_bank = 0.0
        speed_lat = 0.0
        if 20 <= s < 140:
            turn_rate, target_bank = -3.0, -25.0
        elif 160 <= s < 190:
            turn_rate, target_bank = 1.5, 12.0
        elif 215 <= s < 240:
            swing = math.sin((s - 215) * 2 * math.pi / 12.5)
            turn_rate, target_bank = 2.0 * swing, 15.0 * swing
            speed_lat = 20.0 * swing
        step = 25.0 / RATE
        bank = min(target_bank, bank + step) if bank < target_bank else max(target_bank, bank - step)
        served_bank = -bank % 360  # positive with the left wing down

        if not paused:
            tick += 1
            t += 1 / RATE
            if 190 <= s < 200:
                speed_kmh -= 4.0 / RATE
            elif 200 <= s < 215:
                speed_kmh += 6.0 / RATE
            heading = (heading + turn_rate / RATE) % 360
            lat += speed_kmh / 3.6 / RATE * math.cos(math.radians(heading)) / 111120.0

        mag = f"{(heading - VARIATION) % 360:.6f}" if n != 2000 else "nan"
        rows.append(
            f"{tick},{t:.6f},{turn_rate * 128:g},{served_bank:.6f},{speed_kmh * SPEED_UNITS:.6f},"
            f"{speed_lat * SPEED_UNITS:.6f},{heading:.6f},{lat * LAT_UNITS:.3f},{mag},"
            f"{' '.join(events)}"
        )
    write_flight(path, rows)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "flights/southern_turns.csv")
