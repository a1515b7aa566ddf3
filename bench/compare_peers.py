#!/usr/bin/python3
"""The peers' side of bench/compare: Pillow and OpenCV (Debian's python3-pil, python3-opencv) on
the pictures of make_bench_pictures, the CPU time of each job, REPS runs, one thread (OpenCV is
limited to one).
    compare_peers.py FOLDER REPS
Prints one line per job: its name and the CPU milliseconds of every run."""

import sys
import time

import cv2
from PIL import Image


def timed(work, reps):
    cpu = []
    for _ in range(reps):
        start = time.process_time()
        work()
        cpu.append((time.process_time() - start) * 1e3)
    return cpu


def report(name, samples):
    print(name, " ".join(f"{milliseconds:.3f}" for milliseconds in samples), flush=True)


def main():
    folder, reps = sys.argv[1], int(sys.argv[2])
    camera = Image.open(f"{folder}/camera.bmp").convert("RGB")
    small = Image.open(f"{folder}/small.bmp").convert("RGB")
    camera.load()
    small.load()
    report("pillow_box_1920x1280", timed(lambda: camera.resize((1920, 1280), Image.BOX), reps))
    report("pillow_box_267x178", timed(lambda: camera.resize((267, 178), Image.BOX), reps))
    report("pillow_bicubic_1920x1440", timed(lambda: small.resize((1920, 1440), Image.BICUBIC), reps))

    camera_cv = cv2.imread(f"{folder}/camera.bmp", cv2.IMREAD_COLOR)
    small_cv = cv2.imread(f"{folder}/small.bmp", cv2.IMREAD_COLOR)
    cv2.setNumThreads(1)
    report("opencv_area_1920x1280", timed(lambda: cv2.resize(camera_cv, (1920, 1280), interpolation=cv2.INTER_AREA), reps))
    report("opencv_area_267x178", timed(lambda: cv2.resize(camera_cv, (267, 178), interpolation=cv2.INTER_AREA), reps))
    report("opencv_cubic_1920x1440", timed(lambda: cv2.resize(small_cv, (1920, 1440), interpolation=cv2.INTER_CUBIC), reps))


if __name__ == "__main__":
    main()
