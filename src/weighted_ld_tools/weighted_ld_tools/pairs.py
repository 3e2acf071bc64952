"""Each LD pair of a network once, its left SNP first, with the values of
its two output lines: as a genome browser's track and the page hold them."""

from dataclasses import dataclass


@dataclass
class pair:
    left: int  # SNP indexes; the left one's position is not above the right one's
    right: int
    ld: float
    forward: float  # the value of the output line from left to right
    backward: float  # and of the line back
    number: int  # the pair's place in the network


def left_first(network):
    positions = network.positions
    for edge in range(0, len(network.sources), 2):
        left, right = network.sources[edge], network.targets[edge]
        forward, backward = network.values[edge], network.values[edge + 1]
        if positions[right] < positions[left]:
            left, right, forward, backward = right, left, backward, forward
        yield pair(left, right, network.lds[edge], forward, backward, edge // 2)


def millionths(value):
    """A six-decimal value as its exact count of millionths."""
    return round(value * 1e6)
