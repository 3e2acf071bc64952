"""The network as a directed graph file: GraphML, written here as plain XML
with only the attribute types every reader knows (int, double, boolean,
string), or GEXF through networkx.

Nodes are the SNPs, named by their SNP names, with position, weight, in_gene,
genes (their names joined by commas, or "." as in the node table), degree (the pairs that
name the SNP) and, where it is given, chromosome. Edges are the output's lines, with value (the line's value)
and ld (the LD value recovered from it). The graph's own attributes say where
the network lies and what made it (graph_attributes)."""

import re
from xml.sax.saxutils import escape, quoteattr

from .errors import quoted, tool_error

NODE_ATTRIBUTES = (("position", "int"), ("weight", "double"), ("in_gene", "boolean"), ("genes", "string"),
                   ("degree", "int"))
EDGE_ATTRIBUTES = (("value", "double"), ("ld", "double"))
# Characters that XML 1.0 cannot hold, even escaped.
NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff\ud800-\udfff]")
# A reader turns a CR in text into an LF (XML's line ends); as a character
# reference it stays a CR.
TEXT_ESCAPES = {"\r": "&#13;"}


def graph_attributes(network, chromosome=None, ld_cutoff=None, version=None):
    """(name, type, value) of the graph's attributes: chromosome (as given),
    region (the first and last SNP's positions, START-END), ld_cutoff (the
    least LD value of the pairs, as given) and version (the program's); those
    not known are left out."""
    about = []
    if chromosome is not None:
        about.append(("chromosome", "string", chromosome))
    if network.positions:
        about.append(("region", "string", "%d-%d" % (min(network.positions), max(network.positions))))
    if ld_cutoff is not None:
        about.append(("ld_cutoff", "double", ld_cutoff))
    if version is not None:
        about.append(("version", "string", version))
    return about


def node_keys(about):
    """NODE_ATTRIBUTES, and the chromosome where the graph has one."""
    return NODE_ATTRIBUTES + tuple((name, type_) for name, type_, _ in about if name == "chromosome")


def node_attributes(network, about=()):
    """The attributes of each SNP, in the order of node_keys(about)."""
    degrees = network.degrees()
    chromosome = tuple(value for name, _, value in about if name == "chromosome")
    for snp, name in enumerate(network.names):
        yield name, (network.positions[snp], network.weight(snp), network.in_gene(snp),
                     ",".join(network.snp_genes[snp]) or ".", degrees[snp]) + chromosome


def edges(network):
    return zip(network.sources, network.targets, network.values, network.lds)


def xml_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    return escape(str(value), TEXT_ESCAPES)


def check_xml_names(network, path, about=()):
    for text in network.names + [g.label for g in network.genes] + [str(value) for _, _, value in about]:
        if NOT_XML.search(text):
            raise tool_error(path, "the name %s holds a character that XML cannot hold" % quoted(text))


def graphml_lines(network, about=()):
    yield '<?xml version="1.0" encoding="UTF-8"?>'
    yield ('<graphml xmlns="http://graphml.graphdrawing.org/xmlns"'
           ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
           ' xsi:schemaLocation="http://graphml.graphdrawing.org/xmlns'
           ' http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd">')
    graph_keys = [(name, type_) for name, type_, _ in about]
    for kind, attributes in (("graph", graph_keys), ("node", node_keys(about)), ("edge", EDGE_ATTRIBUTES)):
        for name, type_ in attributes:
            # The graph's keys have ids of their own: a graph's chromosome
            # and a node's are two keys.
            key = "graph_" + name if kind == "graph" else name
            yield '  <key id="%s" for="%s" attr.name="%s" attr.type="%s"/>' % (key, kind, name, type_)
    yield '  <graph id="G" edgedefault="directed">'
    for name, _, value in about:
        yield '    <data key="graph_%s">%s</data>' % (name, xml_text(value))
    for name, values in node_attributes(network, about):
        yield "    <node id=%s>" % quoteattr(name)
        for (key, _), value in zip(node_keys(about), values):
            yield '      <data key="%s">%s</data>' % (key, xml_text(value))
        yield "    </node>"
    names = [quoteattr(name) for name in network.names]
    for source, target, value, ld in edges(network):
        yield ('    <edge source=%s target=%s><data key="value">%r</data><data key="ld">%r</data></edge>' %
               (names[source], names[target], value, ld))
    yield "  </graph>"
    yield "</graphml>"


def write_graphml(network, stream, path, about=()):
    check_xml_names(network, path, about)
    for line in graphml_lines(network, about):
        stream.write(line.encode("utf-8") + b"\n")


def write_gexf(network, stream, path, about=()):
    """GEXF through networkx. GEXF has no graph attributes: the file's
    description says them (name: value; ...), and its creator is the
    program. Each edge's weight is its value, which Gephi reads as the
    edge's weight."""
    import networkx
    from networkx.readwrite.gexf import GEXFWriter
    from xml.etree.ElementTree import SubElement
    check_xml_names(network, path, about)
    pairs = list(zip(network.sources, network.targets))
    graph = networkx.MultiDiGraph() if len(set(pairs)) < len(pairs) else networkx.DiGraph()
    for name, values in node_attributes(network, about):
        graph.add_node(name, **dict(zip((key for key, _ in node_keys(about)), values)))
    for source, target, value, ld in edges(network):
        graph.add_edge(network.names[source], network.names[target], weight=value, value=value, ld=ld)
    writer = GEXFWriter()
    writer.add_graph(graph)
    meta = writer.xml.find("meta")
    for name, _, value in about:
        if name == "version":
            meta.find("creator").text = "%s (through NetworkX %s)" % (value, networkx.__version__)
    description = "; ".join("%s: %s" % (name, value) for name, _, value in about if name != "version")
    if description:
        SubElement(meta, "description").text = description
    writer.write(stream)


WRITERS = {".graphml": write_graphml, ".gexf": write_gexf}
